# The two commands a player or developer needs: `make run` and `make test`.
# Both install what is missing on a Debian 12 machine first.

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: run test deps build build-asan clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSHIZUKU_SANITIZE=ON -DSHIZUKU_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	@scripts/run-game.sh $(BUILD)

test: build build-asan
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	@# One recorded game must replay to the same state in both builds.
	@$(BUILD)/replaycheck --autoplay 20240704 --minutes 5 --wait 9 --out $(BUILD)/digest-check.rrp >/dev/null
	@a=$$($(BUILD)/replaycheck $(BUILD)/digest-check.rrp | grep '^digest'); \
	 b=$$($(ASAN_BUILD)/replaycheck $(BUILD)/digest-check.rrp | grep '^digest'); \
	 if [ -n "$$a" ] && [ "$$a" = "$$b" ]; then echo "replay: $$a in both builds"; \
	 else echo "replay digests differ: '$$a' in $(BUILD), '$$b' in $(ASAN_BUILD)"; exit 1; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
