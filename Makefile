# The two commands of the README: `make demo` and `make test`.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ARTEFACTS = $(BUILD_DIR)/Velmorin_artefacts/Release
DEMO_WAV ?= $(CURDIR)/velmorin-demo.wav

.PHONY: deps configure build demo install test bench clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

install: configure
	cmake --build $(BUILD_DIR) --target Velmorin_VST3 Velmorin_LV2 -j$(JOBS)
	bash scripts/install-plugins.sh $(ARTEFACTS)

demo: install
	cmake --build $(BUILD_DIR) --target velmorin-render -j$(JOBS)
	$(BUILD_DIR)/tools/velmorin-render --output $(DEMO_WAV)

test: build
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j2

bench: configure
	cmake --build $(BUILD_DIR) --target velmorin_bench -j$(JOBS)
	$(BUILD_DIR)/bench/velmorin_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

clean:
	rm -rf $(BUILD_DIR)
