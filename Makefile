# Build, sample run, install and tests. `make run` decompiles the bundled
# sample; `make install PREFIX=<dir>` installs a Release build of the program
# and its manual page; these two need only what building the program needs
# (scripts/install-deps.sh --build). `make test` runs the whole suite: plain,
# under ASan/UBSan, under TSan, a Release build with its install, an install
# as a user of a machine without the test tools, as the Windows build under
# wine, and the fuzzing harness; it installs what the tests need first
# (scripts/install-deps.sh --test). The project's own checks treat warnings
# as errors (MORVANE_WERROR) and require the tests' libraries
# (MORVANE_TESTS=ON).
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
RELEASE_BUILD ?= build-release
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
SAMPLE_DIR = $(BUILD)/sample

.PHONY: deps deps-build build run release install test test-plain test-sanitize test-threads test-release clean

# What building the program needs, and what the tests need beside it.
deps-build:
	@./scripts/install-deps.sh --build

deps:
	@./scripts/install-deps.sh --test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=ON
	cmake --build $(BUILD) -j$(JOBS)

# Builds only the program and the sample writer, which need nothing beyond
# what the program needs.
run: deps-build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS) --target Morvane morvane_sample
	mkdir -p $(SAMPLE_DIR)
	$(BUILD)/tests/morvane_sample $(SAMPLE_DIR)/sample.bgl
	$(BUILD)/Morvane $(SAMPLE_DIR)/sample.bgl
	@echo "XML written to $(SAMPLE_DIR)/sample.xml"

test-plain: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR=ON -DMORVANE_TESTS=ON
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure --no-tests=error

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON -DMORVANE_WERROR=ON -DMORVANE_TESTS=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest -j$(JOBS) --output-on-failure --no-tests=error

# The same suite under ThreadSanitizer: documents are formatted in pieces
# on several threads, and every in-process run of the tests is made so too.
test-threads: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE_THREAD=ON -DMORVANE_WERROR=ON -DMORVANE_TESTS=ON
	cmake --build $(TSAN_BUILD) -j$(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest -j$(JOBS) --output-on-failure --no-tests=error

release: deps-build
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=OFF -DMORVANE_TESTS=OFF
	cmake --build $(RELEASE_BUILD) -j$(JOBS) --target Morvane

install: release
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX)

# Every target in Release (the optimiser's own warnings as errors), then an
# install into a temporary prefix: the program runs and its manual page reads.
test-release: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=ON -DMORVANE_TESTS=ON
	cmake --build $(RELEASE_BUILD) -j$(JOBS)
	./scripts/check-install.sh $(RELEASE_BUILD)

# `make install` from a fresh copy of the tree, as a user who is not root,
# with clang, Chromium, wine and MinGW-w64 out of reach and no network; and
# what scripts/install-deps.sh answers when something is missing.
.PHONY: test-clean-install
test-clean-install: deps
	JOBS=$(JOBS) ./scripts/check-clean-install.sh

test: include-graph test-plain test-sanitize test-threads test-release test-clean-install

# The folders of the library include each other as a tree; this prints the
# graph and fails on a circle.
.PHONY: include-graph
include-graph:
	./scripts/include-graph.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD)

# Windows: a static Morvane.exe cross-built with MinGW-w64; its tests run
# under wine (see cmake/mingw-w64-x86_64.cmake), and one of them compares
# what it writes with what the Linux build writes.
WIN_BUILD ?= build-windows
WIN_CONFIGURE = cmake -S . -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=ON \
	-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DMORVANE_LINUX_BUILD=$(abspath $(BUILD))

.PHONY: windows test-windows clean-windows

windows: deps
	$(WIN_CONFIGURE)
	cmake --build $(WIN_BUILD) -j$(JOBS) --target Morvane

test-windows: build
	$(WIN_CONFIGURE)
	./scripts/wine-session.sh $(WIN_BUILD) sh -c 'cmake --build $(WIN_BUILD) -j$(JOBS) && \
	  cd $(WIN_BUILD) && ctest -j$(JOBS) --output-on-failure --no-tests=error'

test: test-windows

clean-windows:
	rm -rf $(WIN_BUILD)

# Release archives in dist/: the Linux and the Windows program with the
# README, the license and the manual.
.PHONY: dist
dist: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS) --target Morvane
	$(WIN_CONFIGURE)
	cmake --build $(WIN_BUILD) -j$(JOBS) --target Morvane
	./scripts/dist.sh $(BUILD) $(WIN_BUILD) dist

clean: clean-windows

# Fuzzing: a libFuzzer harness built with clang in its own directory.
# `make fuzz` fuzzes for FUZZ_SECONDS; `make test` also replays the
# regression corpus (fuzz/regressions) and fuzzes for FUZZ_SMOKE_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_SMOKE_SECONDS ?= 60

.PHONY: fuzz fuzz-build fuzz-replay test-fuzz

fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

fuzz-replay: fuzz-build
	./scripts/fuzz.sh replay $(FUZZ_BUILD)

fuzz: fuzz-replay
	./scripts/fuzz.sh run $(FUZZ_BUILD) $(FUZZ_SECONDS)

test-fuzz: fuzz-replay
	./scripts/fuzz.sh run $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

test: test-fuzz

.PHONY: clean-fuzz
clean-fuzz:
	rm -rf $(FUZZ_BUILD)

clean: clean-fuzz
