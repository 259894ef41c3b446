#!/usr/bin/env bash
# The processor time of each test of a run: what each test and every process
# it started used, user and system apart. Prints its figures; not a test.
#
# Run by hand after a build:
#   bench/test_cpu.sh <build> [ctest arguments...]     (default: -LE long -j 4)
#
# It builds bench/test_cpu_launcher.c into <build>/test-cpu/, makes it the
# launcher of every test program of that build (CMAKE_CROSSCOMPILING_EMULATOR;
# the build keeps it, and it only runs the command when TOLVANA_TEST_CPU is
# not set: `cmake -DCMAKE_CROSSCOMPILING_EMULATOR= <build>` takes it away),
# empties the tests' cache folder as a fresh clone has it (TEST_CPU_KEEP_CACHE=1
# keeps it), and runs ctest. Into <build>/test-cpu/<date>/ it writes tests.tsv
# (each test's user, system and wall seconds) and prints the run's whole
# processor time (ctest and all it started, the CMake script tests too), the
# test programs by processor time, their suites, and the 40 costliest tests.
set -euo pipefail

build=$(cd "${1:?usage: $0 <build> [ctest arguments...]}" && pwd)
shift
(($# > 0)) || set -- -LE long -j 4
top=$(cd "$(dirname "$0")/.." && pwd)
tool=$build/test-cpu
out=$tool/$(date -u +%Y%m%d-%H%M%S)
mkdir -p "$out/raw"

cc -O2 -Wall -o "$tool/launcher" "$top/bench/test_cpu_launcher.c"
cmake -DCMAKE_CROSSCOMPILING_EMULATOR="$tool/launcher" "$build" > "$out/cmake.log"
cmake --build "$build" --parallel "${BUILD_JOBS:-6}" > "$out/build.log"
[[ ${TEST_CPU_KEEP_CACHE:-} == 1 ]] || rm -rf "$build/test-cache"

cd "$build"
ctest --show-only=json-v1 "$@" > "$out/tests.json"
read -r load _ < /proc/loadavg
start=$(date +%s)
TIMEFORMAT="%U %S"
{ time TOLVANA_TEST_CPU=$out/raw ctest "$@" > "$out/ctest.log" 2>&1 || true; } 2> "$out/total.txt"
wall=$(($(date +%s) - start))
read -r _ load_after _ < /proc/loadavg
tail -n 3 "$out/ctest.log" | head -n 1

python3 - "$out" "$wall" "$load" "$load_after" "$(nproc)" <<'EOF'
import collections, glob, json, os, sys

out, wall, load, load_after, cores = sys.argv[1:]
names = {}
for test in json.load(open(f"{out}/tests.json"))["tests"]:
    command = test.get("command") or []
    names[" ".join(command[1:])] = test["name"]
    names[" ".join(command)] = test["name"]
rows = []
for path in glob.glob(f"{out}/raw/*.txt"):
    for line in open(path):
        user, system, seconds, code, running, command = line.rstrip("\n").split("\t", 5)
        name = names.get(command)
        if name is None:
            continue
        program = os.path.basename(command.split(" ")[0])
        rows.append((name, program, float(user), float(system), float(seconds), running == "1"))
rows.sort(key=lambda r: -(r[2] + r[3]))
with open(f"{out}/tests.tsv", "w") as f:
    f.write("user\tsys\twall\ttest\tprogram\n")
    for name, program, user, system, seconds, running in rows:
        f.write(f"{user:.2f}\t{system:.2f}\t{seconds:.2f}\t{name}\t{program}{' (left running)' * running}\n")

user_all, sys_all = map(float, open(f"{out}/total.txt").read().split())
print(f"run: {len(rows)} tests measured, {wall} s of wall time, load average {load} before and "
      f"{load_after} after, {cores} cores")
print(f"processor time of the whole run: {user_all:.0f} s user + {sys_all:.0f} s system = {user_all + sys_all:.0f} s")
print(f"of the tests measured: {sum(r[2] for r in rows):.0f} s user + {sum(r[3] for r in rows):.0f} s system")

def table(title, key, limit):
    groups = collections.defaultdict(lambda: [0, 0.0, 0.0])
    for r in rows:
        g = groups[key(r)]
        g[0] += 1; g[1] += r[2]; g[2] += r[3]
    print(f"\n{title}\n{'user':>8} {'sys':>8} {'tests':>6}  name")
    for name, (n, user, system) in sorted(groups.items(), key=lambda kv: -(kv[1][1] + kv[1][2]))[:limit]:
        print(f"{user:8.1f} {system:8.1f} {n:6d}  {name}")

def suite(r):
    # Prefix/Suite.Case/N and Suite.Case: the suite with its prefix.
    return r[1] + ": " + r[0].split(".")[0]

table("test programs", lambda r: r[1], 60)
table("suites", suite, 60)
print(f"\n40 costliest tests\n{'user':>8} {'sys':>8} {'wall':>8}  test")
for name, program, user, system, seconds, running in rows[:40]:
    print(f"{user:8.1f} {system:8.1f} {seconds:8.1f}  {name}")
EOF
echo "figures: $out"
