# The two commands a user needs: `make test` runs every test, `make demo` runs the main job.
# `make soak` runs the long figures: the same reliability programs with TRELL_SOAK=1 (about
# half an hour: 10,000 card open/close cycles pause 100 ms each), then the realigner fuzzer
# for 10^7 executions. `make dist` makes the Windows installer and the release archive in
# build/win32/dist-release/; `make demo-install` runs that installer under Wine and the installed
# tools against the simulated card.
.PHONY: all bootstrap build test soak soak-scan demo-build demo demo-install dist clean

all: build

# The bootstrap installs what the build needs; `make test` and `make demo` run it first, `make
# build` expects the tools in place, as a CMake build does.
bootstrap:
	@scripts/bootstrap.sh

build:
	cmake --preset native
	cmake --build --preset native
	cmake --preset win32
	cmake --build --preset win32

test: bootstrap
	@$(MAKE) --no-print-directory build
	ctest --preset native
	ctest --preset win32

SOAK_PROGRAMS = cycles_test|load_test|two_process_test

soak: build
	TRELL_SOAK=1 ctest --preset win32 -R '$(SOAK_PROGRAMS)' --timeout 7200 --output-on-failure -V
	cmake --build --preset native --target fuzz_ts_realigner_long

# The scan over every list of dtv-scan-tables' dvb-s folder against the sky made from each
# (scripts/scan-every-list.sh; about a quarter of an hour on the pool of four prefixes).
soak-scan: build
	ctest --preset win32 -R '^wine_prefix_up$$' >/dev/null
	scripts/scan-every-list.sh build/win32; rc=$$?; ctest --preset win32 -R '^wine_prefix_down$$' >/dev/null; exit $$rc

# The tools in build/win32/demo/ against the simulated card, in a Wine prefix of their own;
# demo-install: the release's installer into a Wine prefix of its own and the installed tools
# against the simulated card put beside them. The build's whole output goes to a log; what it
# is building shows as it goes (CMake's progress lines), and the log's end when it fails.
DEMO_LOG = build/demo-build.log
demo-build: bootstrap
	@mkdir -p build
	@echo "make: building (each step below, all of the output in $(DEMO_LOG))"
	@{ $(MAKE) --no-print-directory build 2>&1 || echo "make: the build failed"; } | tee $(DEMO_LOG) | \
	  { grep --line-buffered -E '^\[ *[0-9]+%\] (Building|Linking)|^-- (Configuring|Generating) done|^make: the build failed' || true; }
	@! grep -q '^make: the build failed' $(DEMO_LOG) || \
	  { tail -n 60 $(DEMO_LOG); echo "make: the build failed; the last lines above, all of it in $(DEMO_LOG)"; exit 1; }

demo: demo-build
	@scripts/demo.sh

demo-install: demo-build
	@scripts/demo-install.sh

dist: bootstrap
	cmake --preset win32
	cmake --build --preset win32 --target dist
	@ls -lh build/win32/dist-release/

clean:
	rm -rf build
