# Gemlore — the commands a developer types.
#   make play          install what is missing, build (Release), start the game
#   make test          build and run every test, then again under ASan + UBSan
#   make bench         build (Release) and run the benchmarks
#   make kill-test     the crash test at full length: 1,000 kills of the real game
#   make format        apply clang-format;  make format-check  only check it
#   make assets        regenerate art, sounds and fonts from tools/
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ARGS ?=

RELEASE := build/release
TEST    := build/test
ASAN    := build/asan
BENCH   := build/bench

.PHONY: all deps build play test test-plain test-asan bench kill-test format format-check assets fuzz clean

all: build

deps:
	@scripts/install-deps

$(RELEASE)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DGEMLORE_TESTS=OFF $(CMAKE_FLAGS)

build: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS) --target gemlore

play: build
	./$(RELEASE)/gemlore $(ARGS)

test: deps test-plain test-asan

test-plain:
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEMLORE_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(TEST) -j $(JOBS)
	cd $(TEST) && ctest --output-on-failure -j $(JOBS)

# The plain build is the warnings gate (-Werror); the sanitizer build compiles at -O1, where
# GCC's flow-dependent warnings differ, so it reports warnings without failing on them.
test-asan:
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DGEMLORE_WERROR=OFF -DGEMLORE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DGEMLORE_TESTS=OFF -DGEMLORE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH) -j $(JOBS)
	@set -e; for b in $(BENCH)/bench/bench_*; do echo "== $$b"; $$b; done
	@if [ -x bench/run-extra ]; then bench/run-extra $(BENCH); fi

# The kill test of `make test` (200 kills) at full length, on the plain test build.
kill-test:
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEMLORE_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(TEST) -j $(JOBS) --target game_tests gemlore
	GEMLORE_KILLS=$${GEMLORE_KILLS:-1000} $(TEST)/tests/game_tests \
	  --gtest_filter='RobustnessProgress.SigkillAtRandomMomentsNeverLosesAFlushedLevel'

FORMAT_FILES = $(shell git ls-files '*.h' '*.cpp')

format:
	clang-format -i $(FORMAT_FILES)

format-check:
	clang-format --dry-run --Werror $(FORMAT_FILES)

assets:
	scripts/install-deps --tools
	@if [ -x tools/make-assets ]; then tools/make-assets; else echo "no asset generators yet"; fi

fuzz:
	scripts/install-deps --fuzz
	@if [ -x fuzz/run ]; then fuzz/run; else echo "no fuzz targets yet"; fi

clean:
	rm -rf build
