#!/usr/bin/env bash
# Builds the example package (sprocket-help.wxs) with wixl, then gives it
# with msibuild what wixl 0.101 cannot express: it writes the rollback
# custom actions as immediate ones (type 2049), so they are made rollback
# actions here (type 3329: a DLL in the Binary table, 0x100 rollback, 0x400
# in the script, 0x800 without impersonation).
#
#   build.sh                      both packages, from build/win64 and build/win32,
#                                 into build/msi/sprocket-help-x64.msi and -x86.msi
#   build.sh --arch x64|x86 [--ca SHELVERCA_DLL] [--out FILE] [--fail-after-registration]
#
# --fail-after-registration adds a deferred action after the registration
# that fails on purpose, so that the install rolls back (for the tests).
# Needs Debian's wixl and msitools.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
arch="" ca="" out="" fail=no
while (($#)); do
  case "$1" in
  --arch) arch="${2:?--arch needs x64 or x86}"; shift 2 ;;
  --ca) ca="${2:?--ca needs a file}"; shift 2 ;;
  --out) out="${2:?--out needs a file}"; shift 2 ;;
  --fail-after-registration) fail=yes; shift ;;
  *) echo "build.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

for tool in wixl msibuild; do
  command -v "$tool" >/dev/null || {
    echo "build.sh: $tool is missing (Debian packages wixl and msitools)" >&2
    exit 1
  }
done

# The package includes Shelver.wxi: beside this script in the release zip's
# wix/ folder, in installers/msi/ in the source tree.
include="$here/Shelver.wxi"
[[ -f "$include" ]] || include="$root/installers/msi/Shelver.wxi"
[[ -f "$include" ]] || { echo "build.sh: no Shelver.wxi beside it or in installers/msi" >&2; exit 1; }

build_one() { # arch, ShelverCA.dll, output file
  local arch="$1" dll="$2" msi="$3" stage
  [[ -f "$dll" ]] || { echo "build.sh: no $dll" >&2; return 1; }
  # wixl takes sources relative to the folder it runs in: everything the
  # package holds is put side by side in a scratch folder.
  stage="$(mktemp -d "${TMPDIR:-/tmp}/shelver-msi.XXXXXX")"
  cp "$here/sprocket-help.wxs" "$here/sprockets.chm" "$here/sprockets.chi" "$stage/"
  cp "$dll" "$stage/ShelverCA.dll"
  cp "$include" "$stage/"
  mkdir -p "$(dirname "$msi")"
  local rc=0
  (cd "$stage" && wixl -a "$arch" -D Arch="$arch" -D ShelverCA=ShelverCA.dll \
    -D FailAfterRegistration="$fail" -o package.msi sprocket-help.wxs) || rc=$?
  if ((rc == 0)); then
    local action
    for action in InstallTitleRollback RemoveTitleRollback; do
      msibuild "$stage/package.msi" \
        -q "UPDATE CustomAction SET Type = 3329 WHERE Action = '$action'" || rc=$?
    done
  fi
  ((rc == 0)) && mv "$stage/package.msi" "$msi"
  rm -rf "$stage"
  return "$rc"
}

if [[ -n "$arch" ]]; then
  case "$arch" in
  x64) default_build=win64 ;;
  x86) default_build=win32 ;;
  *) echo "build.sh: --arch is x64 or x86, not '$arch'" >&2; exit 2 ;;
  esac
  build_one "$arch" "${ca:-$root/build/$default_build/installers/msi/ShelverCA.dll}" \
    "${out:-$root/build/msi/sprocket-help-$arch.msi}"
else
  [[ -z "$ca$out" ]] || { echo "build.sh: --ca and --out need --arch" >&2; exit 2; }
  build_one x64 "$root/build/win64/installers/msi/ShelverCA.dll" \
    "$root/build/msi/sprocket-help-x64.msi"
  build_one x86 "$root/build/win32/installers/msi/ShelverCA.dll" \
    "$root/build/msi/sprocket-help-x86.msi"
fi
