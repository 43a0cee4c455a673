# Gemlore — the commands a developer types.
#   make play          install what is missing, build (Release), start the game
#   make test          build and run every test, then again under ASan + UBSan
#   make bench         build (Release), run the benchmarks, write docs/performance-figures.md
#   make kill-test     the crash test at full length: 1,000 kills of the real game
#   make package       build (Release) the Debian package build/release/package/gemlore_*.deb
#   make install       install (Release) under PREFIX (default /usr/local)
#   make format        apply clang-format;  make format-check  only check it
#   make lint          clang-tidy's bug-finding checks (.clang-tidy) over the sources
#   make assets        regenerate art, sounds and fonts from tools/
#   make web           the game for web browsers (build/web; docs/web.md)
#   make web-serve     build it and serve it on 127.0.0.1
#   make test-web      drive it in headless Chromium;  make bench-web  its benchmarks
#                      (both on the published page and on a test page with state hooks)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ARGS ?=

RELEASE := build/release
TEST    := build/test
ASAN    := build/asan
BENCH   := build/bench

PREFIX  ?= /usr/local

.PHONY: all deps test-deps build play test test-plain test-asan bench kill-test package install format \
  format-check lint assets fuzz clean web web-configure web-test-page web-serve test-web bench-web

all: build

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --test

$(RELEASE)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DGEMLORE_TESTS=OFF $(CMAKE_FLAGS)

build: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS) --target gemlore

play: build
	./$(RELEASE)/gemlore $(ARGS)

test: test-deps test-plain test-asan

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

# The timed benchmarks (drawn frames, start-up) pin themselves to BENCH_CORES: by default the
# last three cores of a machine of five or more (CI keeps to the first ones), else all of them.
# The figures land in docs/performance-figures.md (bench/run-all).
BENCH_CORES ?= $(shell n=$$(nproc); if [ $$n -ge 5 ]; then echo $$((n - 3))-$$((n - 1)); \
  else echo 0-$$((n - 1)); fi)

bench: test-deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DGEMLORE_TESTS=OFF -DGEMLORE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH) -j $(JOBS)
	GEMLORE_BENCH_CORES=$(BENCH_CORES) bench/run-all $(BENCH)

# The package installs under /usr; the build folder of `make play` serves both.
package: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DGEMLORE_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && cpack -G DEB
	@ls $(RELEASE)/package/gemlore_*.deb

install: build
	cmake --build $(RELEASE) -j $(JOBS) --target gemlore_dist_files
	cmake --install $(RELEASE) --prefix $(PREFIX)

# The kill test of `make test` (200 kills) at full length, on the plain test build.
kill-test: test-deps
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEMLORE_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(TEST) -j $(JOBS) --target game_tests gemlore
	GEMLORE_KILLS=$${GEMLORE_KILLS:-1000} $(TEST)/tests/game_tests \
	  --gtest_filter='RobustnessProgress.SigkillAtRandomMomentsNeverLosesAFlushedLevel'

FORMAT_FILES = $(shell git ls-files '*.h' '*.cpp')

format:
	clang-format -i $(FORMAT_FILES)

format-check: test-deps
	clang-format --dry-run --Werror $(FORMAT_FILES)

# Over the test build's compile commands (it configures that build if needed); any finding
# fails. RapidJSON's iterators trip clang's C++20 reversed-operator warning: not ours to fix.
lint: test-deps
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEMLORE_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	run-clang-tidy -p $(TEST) -j $(JOBS) -quiet -extra-arg=-Wno-ambiguous-reversed-operator \
	  '$(CURDIR)/(src|tests|bench|fuzz)/' >$(TEST)/lint.log 2>&1 \
	  || { sed 's/\x1b\[[0-9;]*m//g' $(TEST)/lint.log | grep -E 'warning:|error:' | sort -u; exit 1; }
	@echo "lint: no finding ($(TEST)/lint.log)"

assets:
	scripts/install-deps --tools
	@if [ -x tools/make-assets ]; then tools/make-assets; else echo "no asset generators yet"; fi

fuzz:
	scripts/install-deps --fuzz
	@if [ -x fuzz/run ]; then fuzz/run; else echo "no fuzz targets yet"; fi

# The web build: libraries for WebAssembly from Debian's sources (built once into
# WEB_LIBS and reused), then the game with emscripten into build/web.
WEB      := build/web
WEB_LIBS ?= build/web-libs
WEB_CMAKE := build/web-cmake
EMENV    := NODE_PATH=/usr/share/nodejs

WEB_TEST := build/web-test
# The publisher's settings file in the published page (gemlore.ini keys; docs/web.md).
WEB_SETTINGS ?= web/gemlore.ini

web-configure:
	@scripts/install-deps --web
	JOBS=$(JOBS) scripts/web-libs $(WEB_LIBS)
	$(EMENV) emcmake cmake -S . -B $(WEB_CMAKE) -DCMAKE_BUILD_TYPE=Release -DGEMLORE_TESTS=OFF \
	  -DGEMLORE_WEB_LIBS=$(abspath $(WEB_LIBS)) -DGEMLORE_WEB_OUT=$(abspath $(WEB)) \
	  -DGEMLORE_WEB_TEST_OUT=$(abspath $(WEB_TEST)) \
	  -DGEMLORE_WEB_SETTINGS=$(abspath $(WEB_SETTINGS)) $(CMAKE_FLAGS)

web: web-configure
	$(EMENV) cmake --build $(WEB_CMAKE) -j $(JOBS) --target gemlore

# The published page and the browser tests' page (its state hooks and test parameters).
web-test-page: web-configure
	$(EMENV) cmake --build $(WEB_CMAKE) -j $(JOBS) --target gemlore gemlore_test_page

web-serve: web
	web/serve.py $(WEB)

test-web: web-test-page
	tests/web/run-browser-tests $(WEB) $(WEB_TEST)
	tests/web/run-editor-tests $(WEB_TEST)

bench-web: web-test-page
	bench/web/run-web-bench $(WEB) --test-page $(WEB_TEST)

clean:
	rm -rf build
