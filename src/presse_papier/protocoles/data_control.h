// The two data-control protocols (ext_ and the older wlroots zwlr_) carry the
// same messages under two sets of names. One description of each, in the same
// shape, lets the code that speaks them be written once, as a template.
#pragma once

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <cstdint>
#include <wayland-client.h>

// Turns a protocol prefix into a struct of type aliases and static functions, so a template given
// that struct reaches the right C calls at compile time, with no object or virtual call. Pasting
// `p` builds each name: with ext_data_control, `p##_device_v1_destroy` becomes
// ext_data_control_device_v1_destroy, and `#p "_manager_v1"` becomes the string
// "ext_data_control_manager_v1", the name the registry announces. The overloads of `detruit` and
// `ecoute` are told apart by pointer type alone. libwayland keeps the listener's address rather
// than a copy, so the table passed to `ecoute` must outlive the object. `recoit` leaves the
// caller's `fd` open, still to be closed there.
#define GLANETTE_DATA_CONTROL(Nom, p, version_utile)                                               \
    struct Nom {                                                                                   \
        using gestionnaire = p##_manager_v1;                                                       \
        using appareil = p##_device_v1;                                                            \
        using source = p##_source_v1;                                                              \
        using offre = p##_offer_v1;                                                                \
        using ecoute_appareil = p##_device_v1_listener;                                            \
        using ecoute_source = p##_source_v1_listener;                                              \
        using ecoute_offre = p##_offer_v1_listener;                                                \
        static constexpr const char* nom = #p "_manager_v1";                                       \
        static constexpr std::uint32_t version = version_utile;                                    \
        static const wl_interface* interface_gestionnaire() { return &p##_manager_v1_interface; }  \
        static appareil* appareil_de(gestionnaire* g, wl_seat* siege) {                            \
            return p##_manager_v1_get_data_device(g, siege);                                       \
        }                                                                                          \
        static source* cree_source(gestionnaire* g) {                                              \
            return p##_manager_v1_create_data_source(g);                                           \
        }                                                                                          \
        static void offre_type(source* s, const char* type) { p##_source_v1_offer(s, type); }      \
        static void pose_selection(appareil* a, source* s) { p##_device_v1_set_selection(a, s); }  \
        static void recoit(offre* o, const char* type, int fd) {                                   \
            p##_offer_v1_receive(o, type, fd);                                                     \
        }                                                                                          \
        static void detruit(gestionnaire* g) { p##_manager_v1_destroy(g); }                        \
        static void detruit(appareil* a) { p##_device_v1_destroy(a); }                             \
        static void detruit(source* s) { p##_source_v1_destroy(s); }                               \
        static void detruit(offre* o) { p##_offer_v1_destroy(o); }                                 \
        static void ecoute(appareil* a, const ecoute_appareil* e, void* d) {                       \
            p##_device_v1_add_listener(a, e, d);                                                   \
        }                                                                                          \
        static void ecoute(source* s, const ecoute_source* e, void* d) {                           \
            p##_source_v1_add_listener(s, e, d);                                                   \
        }                                                                                          \
        static void ecoute(offre* o, const ecoute_offre* e, void* d) {                             \
            p##_offer_v1_add_listener(o, e, d);                                                    \
        }                                                                                          \
    }

// Version 1 of each is enough: the primary selection is not used.
GLANETTE_DATA_CONTROL(data_control_ext, ext_data_control, 1);
// The prefix here starts with zwlr, so `nom` comes out as "zwlr_data_control_manager_v1", while
// the struct's members keep the same names as in data_control_ext. The aliases still name
// different C types: handing a source of one protocol to the device of the other does not compile,
// so a template must take all its types from a single description. The version matters to the
// listeners too: in this protocol the primary selection's event came with version 2, so an object
// bound at 1 never receives it. Raising the number means filling that entry of the device listener
// first, since libwayland aborts on an event whose handler is null.
GLANETTE_DATA_CONTROL(data_control_wlr, zwlr_data_control, 1);

#undef GLANETTE_DATA_CONTROL
