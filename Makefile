# The two everyday commands: `make run` and `make test` (see README.md).
PRESET ?= dev
BUILD  := build/$(PRESET)

.PHONY: all deps configure build run test bench clean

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
	@build/release/bench/bench_lecture_x11

clean:
	rm -rf build
