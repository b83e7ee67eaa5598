# Thin wrapper over CMake. `make run` builds what users run and opens the bundled manual;
# `make test` installs what the tests need when it is missing, builds the sanitizer
# configuration with the tests and runs them; `make bench` builds and runs the benchmarks;
# `make install` (PREFIX, DESTDIR) and `make package` (a .deb) ship the Release build.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

.PHONY: all run test fuzz bench format clean setup install package

# The programs, the resource container, the manual and its web site; no test programs.
all:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: all
	@cmake --build $(BUILD) --target manual -j $(JOBS)
	@if [ -t 1 ] && [ -t 0 ] && [ -x $(BUILD)/bin/orview ]; then \
	  $(BUILD)/bin/orview $(BUILD)/manual.hlp; \
	else \
	  echo "The manual is compiled: $(BUILD)/manual.hlp"; \
	  echo "Open it in a terminal with: $(BUILD)/bin/orview $(BUILD)/manual.hlp"; \
	fi

test: setup
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=ON -DORVEX_BENCH=OFF >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (clang); each runs FUZZ_SECONDS on its corpus folder under build-fuzz.
# Paths are absolute: some targets work in a private current folder.
fuzz:
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZ_BUILD)/bin/fuzz_*; do \
	  name=$$(basename $$f); corpus=$(abspath $(FUZZ_BUILD))/corpus/$$name; mkdir -p $$corpus; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  seeds=$(CURDIR)/tests/fuzz/seeds/$$name; [ -d $$seeds ] || seeds=; \
	  $$f -max_total_time=$(FUZZ_SECONDS) $$corpus $$seeds 2>$$corpus.log || { tail -40 $$corpus.log; exit 1; }; \
	  grep -E "^Done|DONE" $$corpus.log | tail -1; \
	done

bench: all
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@$(BUILD)/bin/orvex-bench
	@$(BUILD)/bin/orvex-viewer-bench

# CMake's install rules: programs, manual, man pages, the library with its CMake and
# pkg-config files. DESTDIR, when given, is put before PREFIX.
install: all
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same tree under /usr, written to $(BUILD)/.
package: all
	@cd $(BUILD) && cpack -G DEB -B "$(abspath $(BUILD))" >/dev/null
	@ls $(BUILD)/*.deb

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

setup:
	@bash .ci/setup

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)
