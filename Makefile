# Entry points for a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)
# Many tests wait (on Firebird, timers, local servers) rather than compute, so CTest runs twice
# as many at once as there are cores.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))

.PHONY: setup build test run clean

setup:
	scripts/setup

build: setup
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# Builds and starts the client on the embedded demo database (made on the first start), with the
# fiscal registrar simulator (scripts/run-zelmar; the client starts without it when it fails).
run: build
	BUILD=$(BUILD) scripts/run-zelmar

clean:
	rm -rf $(BUILD)
