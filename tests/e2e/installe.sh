#!/usr/bin/env bash
# The Debian package, built from this build folder, installed as a user would
# get it: with dpkg -i into the machine when we are root and no Glanette is
# installed already, else unpacked into a temporary root. The installed
# program then runs under a user who cannot write its folder: it starts,
# takes a copied text, and closes cleanly, its files in that user's folders.
# Arguments: the program, the build folder, and the cpack to use.
source "$(dirname "$0")/commun.sh"
BUILD=$(readlink -f "$2")
CPACK=${3:-cpack}
chmod 755 "$TMP"

"$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$TMP/paquet" >"$TMP/cpack.log" 2>&1 ||
    { cat "$TMP/cpack.log" >&2; echec "cpack n'a pas construit le paquet"; }
DEB=$(ls "$TMP"/paquet/glanette_*.deb)

# Dependencies found from the linked libraries, not listed by hand.
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6; do
    [[ "$depends" == *"$lib "* || "$depends" == *"$lib," ]] || echec "Depends sans $lib: $depends"
done
contenu=$(dpkg-deb -c "$DEB" | awk '{print $NF}' | grep -v '/$' | sort)
attendu="./usr/bin/glanette
./usr/share/applications/glanette.desktop
./usr/share/icons/hicolor/64x64/apps/glanette.png
./usr/share/icons/hicolor/scalable/apps/glanette.svg
./usr/share/metainfo/fr.glanette.Glanette.metainfo.xml"
[ "$contenu" = "$attendu" ] || echec "contenu du paquet: $contenu"

if [ "$(id -u)" = 0 ] && ! dpkg-query -W -f='${Status}' glanette 2>/dev/null | grep -q 'ok installed'; then
    dpkg -i "$DEB" >"$TMP/dpkg.log" 2>&1 || { cat "$TMP/dpkg.log" >&2; echec "dpkg -i a échoué"; }
    retire() {
        dpkg -r glanette >/dev/null 2>&1 || true
        nettoie
    }
    trap retire EXIT
    RACINE=""
    mode="installé par dpkg"
else
    dpkg-deb -x "$DEB" "$TMP/racine"
    RACINE="$TMP/racine"
    chmod a-w "$RACINE/usr/bin"
    rend_inscriptible() {
        chmod u+w "$RACINE/usr/bin"
        nettoie
    }
    trap rend_inscriptible EXIT
    mode="déballé par dpkg-deb"
fi

desktop-file-validate "$RACINE/usr/share/applications/glanette.desktop" ||
    echec "entrée de bureau refusée"
appstreamcli validate --no-net "$RACINE/usr/share/metainfo/fr.glanette.Glanette.metainfo.xml" \
    >"$TMP/appstream.log" 2>&1 || { cat "$TMP/appstream.log" >&2; echec "métadonnées AppStream refusées"; }
[ "$(identify -format '%wx%h' "$RACINE/usr/share/icons/hicolor/64x64/apps/glanette.png")" = 64x64 ] ||
    echec "l'icône PNG ne fait pas 64 px"

# A user who cannot write the program's folder: a throwaway uid for root
# (who ignores permission bits), ourselves otherwise.
MAISON="$TMP/maison"
mkdir -p "$MAISON" "$TMP/run-u"
chmod 700 "$TMP/run-u"
utilisateur=()
if [ "$(id -u)" = 0 ]; then
    uid=64123
    chown -R "$uid:$uid" "$MAISON" "$TMP/run-u"
    utilisateur=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
fi
[ ! -w "$RACINE/usr/bin" ] || [ "$(id -u)" = 0 ] || echec "le dossier du programme reste inscriptible"

demarre_xvfb
openbox --sm-disable >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || echec "openbox ne démarre pas"

JOURNAL="$TMP/glanette.log"
(cd "$MAISON" && exec "${utilisateur[@]}" env -u XDG_CONFIG_HOME HOME="$MAISON" \
    XDG_RUNTIME_DIR="$TMP/run-u" "$RACINE/usr/bin/glanette" >"$JOURNAL" 2>&1) &
LANCE=$!
PIDS+=("$LANCE")
id=$(fenetre_de "$LANCE")

D="$MAISON/Documents/Glanette"
[ -d "$D" ] || echec "$D n'a pas été créé ($mode)"
copie 'mesure\t4.2'
for _ in $(seq 300); do
    [ -f "$D/pp_cumul_tmp.txt" ] && break
    kill -0 "$LANCE" 2>/dev/null || echec "le programme s'est arrêté avant de prendre la copie"
    sleep 0.1
done
attend_octets "$D/pp_cumul_tmp.txt" 'mesure\t4.2'
egal_octets "$D/pp_cumul.txt" 'mesure\t4.2'

wmctrl -i -c "$id"
statut=0
wait "$LANCE" || statut=$?
[ "$statut" = 0 ] || echec "le programme s'est terminé avec le statut $statut"
ini="$MAISON/.config/Glanette/glanette.ini"
[ -f "$ini" ] || echec "pas de réglages dans $ini"
[ "$(head -n 1 "$ini")" = "dossier_choisi = $D"$'\r' ] || echec "réglages: $(head -n 1 "$ini")"
for f in glanette.ini pp_cumul.txt pp_cumul_tmp.txt; do
    [ ! -e "$RACINE/usr/bin/$f" ] || echec "$f a été écrit à côté du programme"
done
echo "installe ($mode): 1 passed, 0 failed"
