#!/usr/bin/env bash
# Builds the Python package tavo (python/) for one interpreter and installs it.
#
#   scripts/python.sh [PYTHON] [--target DIR]
#
# PYTHON is the interpreter (default: the python3 first on PATH); the package goes into its
# site-packages (sysconfig's platlib), or into DIR with --target (as `pip install --target`:
# put DIR on PYTHONPATH). The Debian packages the build needs are installed when missing
# (pybind11-dev, and python3-dev for Debian's own interpreter); nothing comes from PyPI. The
# install is recorded as pip records one (tavo-VERSION.dist-info), so `pip show tavo` and
# `pip uninstall tavo` know it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

python=python3
target=
while [ $# -gt 0 ]; do
  case "$1" in
    --target) target="${2:?--target needs a folder}"; shift 2 ;;
    --target=*) target="${1#--target=}"; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "scripts/python.sh: unknown option '$1'" >&2; exit 2 ;;
    *) python="$1"; shift ;;
  esac
done

command -v "$python" >/dev/null || { echo "scripts/python.sh: no interpreter '$python'" >&2; exit 1; }
tavo_need g++ cmake make pybind11-dev
exe=$("$python" -c 'import sys; print(sys.executable)')
prefix=$("$python" -c 'import sys; print(sys.base_prefix)')
if [ "$prefix" = /usr ]; then
  tavo_need python3-dev
fi
include=$("$python" -c 'import sysconfig; print(sysconfig.get_paths()["include"])')
if [ ! -f "$include/Python.h" ]; then
  echo "scripts/python.sh: $exe has no C headers ($include/Python.h is missing)" >&2
  exit 1
fi

# One build folder per interpreter: the module is built for its ABI.
tag=$("$python" -c 'import sys, hashlib; print(sys.implementation.cache_tag + "-" + hashlib.sha1(sys.executable.encode()).hexdigest()[:8])')
build="build-python/$tag"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVO_TESTS=OFF -DTAVO_PYTHON=ON \
      -DPython_EXECUTABLE="$exe" >/dev/null
cmake --build "$build" -j"$(tavo_jobs)" --target _tavo >/dev/null
module=$(ls "$build"/python/_tavo*.so)

if [ -z "$target" ]; then
  target=$("$python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
  # As pip does: the user's site-packages when the interpreter's cannot be written.
  if ! { mkdir -p "$target" 2>/dev/null && [ -w "$target" ]; }; then
    target=$("$python" -c 'import site; print(site.getusersitepackages())')
    echo "$(dirname "$target") is not writeable: installing for this user in $target"
  fi
fi
mkdir -p "$target"
"$python" - "$target" "$module" python/tavo <<'PY'
# Copies the package into the target folder and records it (PEP 376/627: METADATA, INSTALLER,
# RECORD with a hash per file), replacing an earlier install of tavo there.
import base64, glob, hashlib, os, re, shutil, sys

target, module, source = sys.argv[1:]
version = re.search(r"project\(tavo VERSION ([0-9.]+)", open("CMakeLists.txt").read()).group(1)
for old in glob.glob(os.path.join(target, "tavo-*.dist-info")) + [os.path.join(target, "tavo")]:
    shutil.rmtree(old, ignore_errors=True)
package = os.path.join(target, "tavo")
os.makedirs(package)
files = [f for f in sorted(os.listdir(source)) if f.endswith((".py", ".pyi")) or f == "py.typed"]
for f in files:
    shutil.copy2(os.path.join(source, f), package)
shutil.copy2(module, package)
info = os.path.join(target, f"tavo-{version}.dist-info")
os.makedirs(info)
with open(os.path.join(info, "METADATA"), "w") as out:
    out.write(f"Metadata-Version: 2.1\nName: tavo\nVersion: {version}\n"
              "Summary: Scannerless LR(0) parser generator and parse runtime\n")
with open(os.path.join(info, "INSTALLER"), "w") as out:
    out.write("scripts/python.sh\n")
with open(os.path.join(info, "top_level.txt"), "w") as out:
    out.write("tavo\n")
record = []
for root, _, names in os.walk(package):
    for n in sorted(names):
        path = os.path.join(root, n)
        digest = base64.urlsafe_b64encode(hashlib.sha256(open(path, "rb").read()).digest())
        record.append(f"{os.path.relpath(path, target)},sha256={digest.rstrip(b'=').decode()},"
                      f"{os.path.getsize(path)}")
for n in ("METADATA", "INSTALLER", "top_level.txt", "RECORD"):
    record.append(f"{os.path.relpath(os.path.join(info, n), target)},,")
with open(os.path.join(info, "RECORD"), "w") as out:
    out.write("\n".join(record) + "\n")
print(f"tavo {version} installed in {target} for {sys.executable}")
PY
