# make run   build both programs and start the address book in the folder where make was typed
#            (make -C CHECKOUT run too)
# make test  install what the tests need (as root, on a fresh machine), build, run every test
# make fuzz  run every fuzz target for FUZZ_SECONDS seconds each (make fuzz FUZZ_SECONDS=600)
# make windows  cross-build the Windows executables and unit tests into build-windows/, and the zip
# make bench build, then run the rewrite benchmark (not part of make test)
# make bench-tool  adresar-tool against abook: export, import, mutt query; a plot
#            and its sync against vdirsyncer's (sync_bench.py, a plot of its own)
# make build-types  build everything in every standard build type with GCC and with Clang
# make install [PREFIX=/usr/local] [DESTDIR=...]  build and install both programs, the helper
#            module (library, header, CMake and pkg-config files) and the manual pages
# make uninstall [DESTDIR=...]  remove what the last make install put in place
# make deb   build a Debian package with CPack, in build-deb/
#
# Building and installing need CMake, a C++20 compiler and three libraries' headers
# (tools/install-deps build); only make test, the benchmarks and the packages install more.
#
# build/ is a user's build (warnings on, not as errors); make test builds build-test/ (Release,
# the most optimised, so that a warning only -O3 shows is seen) and build-asan/ with warnings as
# errors.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
ROOT := $(dir $(abspath $(lastword $(MAKEFILE_LIST))))
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 6
WERROR ?= OFF
PREFIX ?= /usr/local
VERSION := $(shell grep -m 1 -o 'adresar VERSION [0-9.]*' $(ROOT)CMakeLists.txt | cut -d ' ' -f 3)

.PHONY: run build test fuzz clean

# build/ takes the tests where GoogleTest is found (ADRESAR_TESTS=AUTO) and leaves them out,
# with a note, where not.
CONFIGURE := cmake -S $(ROOT) -B $(ROOT)build -DCMAKE_BUILD_TYPE=RelWithDebInfo

build:
	@$(ROOT)tools/install-deps build
	@$(CONFIGURE) >/dev/null
	@cmake --build $(ROOT)build -j $(JOBS) --target adresar adresar-tool

# make -C changes into the checkout before it reads the Makefile, so CURDIR is the checkout; the
# folder the command was typed in is the shell's PWD, which make takes from the environment as it
# was. Without one (a PWD that names no folder) the book is the one in CURDIR.
run: build
	@folder='$(subst ','\'',$(value PWD))'; [ -d "$$folder" ] || folder=.; \
	  cd "$$folder" && exec $(ROOT)build/adresar

# adresar-tool beside abook on books of 1,000 to 32,766 entries: figures and a plot in
# bench/results (not part of make test).
.PHONY: bench-tool
bench-tool:
	@$(ROOT)tools/install-deps bench
	@cmake -S $(ROOT) -B $(ROOT)build-bench -DCMAKE_BUILD_TYPE=Release -DADRESAR_TESTS=OFF \
	  -DADRESAR_BENCH=OFF >/dev/null
	@cmake --build $(ROOT)build-bench -j $(JOBS) --target adresar-tool
	@python3 $(ROOT)bench/tool_bench.py --tool $(ROOT)build-bench/adresar-tool --out $(ROOT)bench/results
	@python3 $(ROOT)bench/sync_bench.py --tool $(ROOT)build-bench/adresar-tool --out $(ROOT)bench/results

.PHONY: bench
bench:
	@$(ROOT)tools/install-deps build
	@$(CONFIGURE) -DADRESAR_BENCH=ON >/dev/null
	@cmake --build $(ROOT)build -j $(JOBS) --target rewrite_bench
	@$(ROOT)build/bench/rewrite_bench

test:
	@$(ROOT)tools/install-deps test
	cmake -S $(ROOT) -B $(ROOT)build-test -DCMAKE_BUILD_TYPE=Release -DADRESAR_WERROR=ON \
	  -DADRESAR_SANITIZE=OFF -DADRESAR_TESTS=ON -DADRESAR_BENCH=ON
	cmake --build $(ROOT)build-test -j $(JOBS)
	cmake -S $(ROOT) -B $(ROOT)build-asan -DCMAKE_BUILD_TYPE=Debug -DADRESAR_WERROR=ON \
	  -DADRESAR_SANITIZE=ON -DADRESAR_TESTS=ON -DADRESAR_BENCH=OFF
	cmake --build $(ROOT)build-asan -j $(JOBS)
	@status=0; \
	echo "== tests (Release build)"; \
	ctest --test-dir $(ROOT)build-test --output-on-failure --no-tests=error -j $(JOBS) || status=1; \
	echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer build)"; \
	ctest --test-dir $(ROOT)build-asan --output-on-failure --no-tests=error -j $(JOBS) || status=1; \
	WERROR=ON LINUX_ADRESAR_EXE=$(ROOT)build-test/adresar $(ROOT)tools/test-windows || status=1; \
	echo "== install into a temporary prefix, the example built against it, the Debian package"; \
	{ $(MAKE) --no-print-directory deb JOBS=$(JOBS) && JOBS=$(JOBS) BUILD_DIR=$(ROOT)build-test \
	  python3 $(ROOT)tests/e2e/test_install.py; } || status=1; \
	echo "== fuzzing (each target $(FUZZ_TEST_SECONDS) s on its saved corpus)"; \
	ADRESAR_WERROR=ON $(ROOT)tests/fuzz/run-fuzzers $(ROOT)build-fuzz $(FUZZ_TEST_SECONDS) || status=1; \
	exit $$status

.PHONY: install uninstall
install:
	@$(ROOT)tools/install-deps build
	@$(CONFIGURE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(ROOT)build -j $(JOBS) --target adresar adresar-tool helpers_module manuals completions
	@DESTDIR=$(DESTDIR) cmake --install $(ROOT)build

# What the last make install from build/ put in place: its files (build/install_manifest.txt) and
# the folders it made.
uninstall:
	@DESTDIR=$(DESTDIR) cmake -DBUILD_DIR=$(ROOT)build -P $(ROOT)cmake/uninstall.cmake

# The package is built as Debian builds its own: no build type of CMake's, the compiler and
# linker flags of dpkg-buildflags (hardening among them), files under /usr.
.PHONY: deb
deb:
	@$(ROOT)tools/install-deps deb
	@cmake -S $(ROOT) -B $(ROOT)build-deb -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DADRESAR_TESTS=OFF -DADRESAR_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) \
	    $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
	  >/dev/null
	@cmake --build $(ROOT)build-deb -j $(JOBS)
	@cd $(ROOT)build-deb && cpack -G DEB >/dev/null
	@ls $(ROOT)build-deb/*.deb

.PHONY: build-types
build-types:
	@$(ROOT)tools/install-deps test
	@$(ROOT)tools/build-types $(ROOT)build-types

fuzz:
	@$(ROOT)tests/fuzz/run-fuzzers $(ROOT)build-fuzz $(FUZZ_SECONDS) keep

# The cross build with MinGW-w64; installs the cross compiler and Wine first where they are missing.
.PHONY: windows
windows:
	@$(ROOT)tools/install-windows-deps
	@cmake -S $(ROOT) -B $(ROOT)build-windows -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADRESAR_BENCH=OFF \
	  -DADRESAR_WERROR=$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(ROOT)build-windows -j $(JOBS)
	@$(MAKE) --no-print-directory windows-zip

# The zip for Windows users: both programs stripped of their debugging information (with the
# cross build's own strip), the text for Windows users and the licence, with Windows' line ends.
.PHONY: windows-zip
windows-zip: ZIP_DIR := $(ROOT)build-windows/zip/adresar-$(VERSION)
windows-zip:
	@rm -rf $(ROOT)build-windows/zip && mkdir -p $(ZIP_DIR)
	@strip=$$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' $(ROOT)build-windows/CMakeCache.txt); \
	  for exe in adresar.exe adresar-tool.exe; do \
	    "$$strip" -o $(ZIP_DIR)/$$exe $(ROOT)build-windows/$$exe || exit 1; \
	  done
	@sed 's/$$/\r/' $(ROOT)packaging/windows/README.txt >$(ZIP_DIR)/README.txt
	@sed 's/$$/\r/' $(ROOT)LICENSE >$(ZIP_DIR)/LICENSE.txt
	@cd $(ROOT)build-windows/zip && cmake -E tar cf ../adresar-$(VERSION)-windows.zip --format=zip \
	  adresar-$(VERSION)
	@echo "build-windows/adresar-$(VERSION)-windows.zip"

clean:
	rm -rf $(ROOT)build $(ROOT)build-test $(ROOT)build-asan $(ROOT)build-windows $(ROOT)build-fuzz \
	  $(ROOT)build-types $(ROOT)build-deb $(ROOT)build-bench
