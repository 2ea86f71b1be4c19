# The user's entry points. Each one makes sure the Debian packages are there first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
BUILD_TEST := build-test
# A warning is shown but does not stop a build, unless WERROR=ON (CI, and a developer's own trees).
WERROR ?= OFF
export WERROR

.PHONY: all deps build build-test build-bench demo test test-sanitize run bench fuzz fuzz-check install clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPAGINOR_TESTS=OFF -DPAGINOR_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

build-test: deps
	cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug -DPAGINOR_SANITIZE=ON -DPAGINOR_TESTS=ON \
		-DPAGINOR_WERROR=$(WERROR)
	cmake --build $(BUILD_TEST) -j $(JOBS)

test: build-test
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

# The test tree is always the sanitizer build; the name is kept for habit.
test-sanitize: test

demo: build
	. scripts/demo-env && exec $(BUILD)/bin/FendoApp

run: build
	$(BUILD)/bin/FendoApp

# The program's Release tree with the benchmark drivers beside it; bench runs them.
build-bench: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPAGINOR_TESTS=OFF -DPAGINOR_BENCH=ON \
		-DPAGINOR_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

bench: build-bench
	scripts/run-bench $(BUILD)

PREFIX ?= /usr/local
install: build
	scripts/install-program $(BUILD)/bin $(PREFIX) $(DESTDIR)

# libFuzzer harnesses of the file readers, built with clang: fuzz runs each for FUZZ_SECONDS (60),
# fuzz-check (run by CI after the tests) runs each once over its seeds.
fuzz: deps
	JOBS=$(JOBS) fuzz/run-fuzz build-fuzz

fuzz-check: deps
	JOBS=$(JOBS) fuzz/run-fuzz --seeds build-fuzz

clean:
	rm -rf $(BUILD) $(BUILD_TEST) build-fuzz
