# The two commands of the README: `make demo` and `make test`.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ARTEFACTS = $(BUILD_DIR)/Velmorin_artefacts/Release
DEMO_WAV ?= $(CURDIR)/velmorin-demo.wav

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = $(basename $(notdir $(wildcard tests/fuzz/Fuzz*.cpp)))

# Objects are shared between clones and build folders (also those with debug
# information, whose recorded build folder then may name another clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

# Warnings from our own sources fail the build with WERROR=ON (CI sets it);
# every configure passes it, so that one run's choice does not stay behind.
WERROR ?= OFF
WARNINGS = -DVELMORIN_WARNINGS_AS_ERRORS=$(WERROR)

# The checking builds (sanitizers, fuzzers) keep line tables for their reports
# but not full debug information, which makes the framework's large files
# build a quarter slower.
CHECK_BUILD = -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WARNINGS) \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

SANITIZER_TARGETS = velmorin_tests velmorin_editor_tests velmorin_vst3_host_tests velmorin-render

.PHONY: deps configure build demo install package test test-asan test-tsan test-rtsan bench fuzz-build fuzz test-fuzz screenshots clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(WARNINGS)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

install: configure
	cmake --build $(BUILD_DIR) --target Velmorin_VST3 Velmorin_LV2 Velmorin_Standalone -j$(JOBS)
	bash scripts/install-plugins.sh $(ARTEFACTS)
	bash scripts/install-app.sh $(ARTEFACTS)/Standalone/Velmorin

demo: install
	cmake --build $(BUILD_DIR) --target velmorin-render -j$(JOBS)
	$(BUILD_DIR)/tools/velmorin-render --output $(DEMO_WAV)

# velmorin_<version>_amd64.deb in $(BUILD_DIR), from the install rules.
package: configure
	cmake --build $(BUILD_DIR) --target Velmorin_VST3 Velmorin_LV2 Velmorin_Standalone velmorin-render velmorin_man_pages -j$(JOBS)
	cd $(BUILD_DIR) && cpack -G DEB

test: build
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j2

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite (except
# the allocation count, which replaces the allocator itself).
test-asan: deps
	cmake -S . -B build-asan $(CHECK_BUILD) -DVELMORIN_SANITIZERS=address,undefined -DVELMORIN_BUILD_BENCHMARKS=OFF
	cmake --build build-asan --target $(SANITIZER_TARGETS) -j$(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/asan/lsan.supp \
	  xvfb-run -a ctest --output-on-failure -j2

# ThreadSanitizer over the tests where threads meet: the processor's, the
# window's while another thread renders, the sample export's and the app's JACK client.
TSAN_TESTS = Concurrency|ProgramChange|CCMapper|KitExport|ExportFromTheWindow|WhileAudio|WindowWithAudio|JackClient

test-tsan: deps
	cmake -S . -B build-tsan $(CHECK_BUILD) -DVELMORIN_SANITIZERS=thread -DVELMORIN_BUILD_BENCHMARKS=OFF
	cmake --build build-tsan --target velmorin_tests velmorin_editor_tests -j$(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  xvfb-run -a ctest --output-on-failure -j2 -R '$(TSAN_TESTS)'

# processBlock, and the app's JACK process callback, under RealtimeSanitizer:
# fails on any allocation, lock or blocking call.
test-rtsan: deps
	bash scripts/install-deps.sh realtime-sanitizer
	CC=clang-22 CXX=clang++-22 cmake -S . -B build-rtsan $(CHECK_BUILD) -DVELMORIN_RTSAN=ON \
	  -DCMAKE_CXX_FLAGS=-fno-optimize-sibling-calls
	cmake --build build-rtsan --target velmorin_rtsan_tests -j$(JOBS)
	PATH=/usr/lib/llvm-22/bin:$$PATH RTSAN_OPTIONS=suppressions=$(CURDIR)/tests/rtsan/rtsan.supp \
	  xvfb-run -a build-rtsan/tests/rtsan/velmorin_rtsan_tests

# The VST3 bundle as a DAW hosts it comes last; OTHER_VST3=BUNDLE times
# another VST3 instrument beside it.
bench: configure
	cmake --build $(BUILD_DIR) --target velmorin_bench velmorin_editor_bench velmorin_vst3_bench -j$(JOBS)
	$(BUILD_DIR)/bench/velmorin_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	xvfb-run -a $(BUILD_DIR)/bench/velmorin_editor_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bash bench/vst3-speed.sh $(BUILD_DIR) $(OTHER_VST3)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(CHECK_BUILD) -DVELMORIN_FUZZ=ON
	cmake --build $(FUZZ_DIR) --target velmorin_fuzzers -j$(JOBS)

# Each fuzz target runs for FUZZ_SECONDS from the seeds and what earlier runs
# found; crashes land in $(FUZZ_DIR)/artifacts. The targets feed one live
# instance, whose heap grows or shrinks with every state it takes, so
# libFuzzer's check after each input would rerun nearly every input under
# LeakSanitizer (a seventh of the speed); leaks are still reported when each
# run ends.
fuzz: fuzz-build
	$(MAKE) -j$(JOBS) $(addprefix fuzz-run-,$(FUZZ_TARGETS))

# One fuzz target's run; `make fuzz` runs them a core each.
fuzz-run-%:
	mkdir -p $(FUZZ_DIR)/corpus/$* $(FUZZ_DIR)/artifacts
	$(FUZZ_DIR)/tests/fuzz/$* $(FUZZ_DIR)/corpus/$* tests/fuzz/seeds \
	  -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_DIR)/artifacts/$*-

# Every seed once through every fuzz target, then a short run of each.
test-fuzz: fuzz-build
	for target in $(FUZZ_TARGETS); do \
	  $(FUZZ_DIR)/tests/fuzz/$$target tests/fuzz/seeds/* || exit 1; \
	done
	$(MAKE) fuzz FUZZ_SECONDS=30

# The pictures of docs/guide.md, drawn from the real window on a virtual
# screen of a fixed size (menus open where the screen leaves them room).
screenshots: configure
	cmake --build $(BUILD_DIR) --target velmorin-screenshots -j$(JOBS)
	xvfb-run -a -s "-screen 0 1920x1440x24" $(BUILD_DIR)/tools/velmorin-screenshots docs/images

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) build-asan build-tsan build-rtsan
