# Entry points for a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build test run clean

setup:
	scripts/setup

build: setup
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Builds and starts the client on the embedded demo database (made on the first start).
run: build
	$(BUILD)/zelmar3x

clean:
	rm -rf $(BUILD)
