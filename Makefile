# The two commands a user needs: `make test` runs every test, `make demo` runs the main job.
.PHONY: all bootstrap build test demo clean

all: build

bootstrap:
	@tools/bootstrap.sh

build: bootstrap
	cmake --preset native
	cmake --build --preset native
	cmake --preset win32
	cmake --build --preset win32

test: build
	ctest --preset native
	ctest --preset win32

# The tools in build/win32/demo/ against the simulated card, in a Wine prefix of their own.
demo: build
	tools/demo.sh

clean:
	rm -rf build
