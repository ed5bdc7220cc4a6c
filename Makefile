# The two everyday commands: `make run` and `make test` (see README.md).
PRESET ?= dev
BUILD  := build/$(PRESET)
# `make install` puts the optimised program, its desktop entry, icons and
# AppStream file under PREFIX (DESTDIR is honoured for staging).
PREFIX ?= /usr/local
# Seconds that `make fuzz` gives each fuzz target.
FUZZ_SECONDS ?= 60
# Cumul sizes in MB for the real program's benchmark (1000 for 1 GB), and how
# many times each measure is taken.
TAILLES ?= 0 10 100
REPETITIONS ?= 3
# Cumul size in MB on which the table's chart is measured (1000: about 5
# million table rows).
GRAPHIQUE_MO ?= 1000

.PHONY: all deps configure build run test bench fuzz build-paquet install package windows capture clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	$(BUILD)/glanette

test: build
	@ctest --preset $(PRESET)

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	@build/release/bench/bench_glanette
	@build/release/bench/bench_boite
	@build/release/bench/bench_lecture_x11
	@REPETITIONS=$(REPETITIONS) bash bench/programme.sh build/release/glanette \
	  build/release/bench/fenetre_vide build/release/bench/proprietaire $(TAILLES)
	@REPETITIONS=$(REPETITIONS) bash bench/graphique.sh build/release/bench/bench_graphique $(GRAPHIQUE_MO)

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS on a
# copy of its seed corpus; a crash leaves its input under build/fuzz/artefacts.
fuzz:
	@bash scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j2
	@bash tests/fuzz/lance.sh build/fuzz $(FUZZ_SECONDS)

build-paquet: deps
	@cmake --preset paquet >/dev/null
	@cmake --build --preset paquet

install: build-paquet
	@cmake --install build/paquet --prefix $(PREFIX)

package: build-paquet
	@cd build/paquet && cpack -G DEB
	@ls build/paquet/*.deb

# Glanette for Windows x64, built here: Qt for Windows once into
# ~/.cache/glanette (about 70 CPU-minutes), then build/windows/obj/glanette.exe,
# the zip and the NSIS installer under build/windows (see README.md).
windows:
	@bash scripts/windows

# Refreshes the screenshots of docs/ that the README shows.
capture: build
	@bash tests/e2e/ecran.sh $(BUILD)/glanette docs

clean:
	rm -rf build
