# Build, sample run and tests. `make run` decompiles the bundled sample;
# `make test` runs the whole suite, plain and under ASan/UBSan.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
SAMPLE_DIR = $(BUILD)/sample

.PHONY: deps build run test test-plain test-sanitize clean

deps:
	@./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS) --target Morvane morvane_sample
	mkdir -p $(SAMPLE_DIR)
	$(BUILD)/tests/morvane_sample $(SAMPLE_DIR)/sample.bgl
	$(BUILD)/Morvane $(SAMPLE_DIR)/sample.bgl
	@echo "XML written to $(SAMPLE_DIR)/sample.xml"

test-plain: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest -j$(JOBS) --output-on-failure

test: test-plain test-sanitize

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
