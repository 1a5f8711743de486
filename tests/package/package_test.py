"""Builds the Debian package, unpacks it into a scratch root and runs what it
installed, as a user who installed it would.

Usage: package_test.py CPACK BUILD_DIR VERSION [--sanitized]
"""

import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from x11session import TestFailure, XSession, end_on_sigterm, require_tools  # noqa: E402

SKIPPED = 77
# libqt6svg6 holds the plugin that draws the window icon; nothing links it.
QT_LIBRARIES = ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6")
# Lintian tags that cannot apply to this package, each with the reason; any
# other error or warning, and any hardening tag at whatever level, fails the
# test.
LINTIAN_ALLOWED = {}
LINTIAN_TAG = re.compile(r"^([A-Z]): valuechart(?: [a-z]+)?: (\S+)(.*)$")
# A Wayland-only desktop needs Qt's Wayland plugin, which nothing links.
RECOMMENDED = ("qt6-wayland",)
# The program has no domain name of its own, so its AppStream id is the plain
# name that the desktop entry carries too; everything else must validate.
APPSTREAM_OVERRIDE = "--override=cid-desktopapp-is-not-rdns=info"


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def run(*command, cwd=None):
    result = subprocess.run(list(command), cwd=cwd, capture_output=True, timeout=240)
    if result.returncode != 0:
        raise TestFailure(f"{' '.join(command)} failed:\n"
                          f"{result.stdout.decode(errors='replace')}"
                          f"{result.stderr.decode(errors='replace')}")
    return result.stdout.decode()


def build_package(cpack, build_dir, scratch, version):
    run(cpack, "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-G", "DEB",
        "-B", scratch)
    arch = run("dpkg", "--print-architecture").strip()
    package = os.path.join(scratch, f"valuechart_{version}_{arch}.deb")
    check(os.path.exists(package),
          f"no {os.path.basename(package)}; cpack made {glob.glob(os.path.join(scratch, '*.deb'))}")
    return package


def check_control(package, version):
    fields = {}
    for line in run("dpkg-deb", "--field", package, "Package", "Version", "Depends",
                    "Recommends").splitlines():
        key, _, value = line.partition(":")
        fields[key] = value.strip()
    check(fields.get("Package") == "valuechart", f"package name {fields.get('Package')}")
    check(fields.get("Version") == version, f"package version {fields.get('Version')}")
    depends = [entry.split()[0] for entry in fields.get("Depends", "").split(",") if entry.strip()]
    missing = [name for name in QT_LIBRARIES if name not in depends]
    check(not missing, f"Depends lacks {missing}: {fields.get('Depends')}")
    recommends = [entry.split()[0] for entry in fields.get("Recommends", "").split(",")
                  if entry.strip()]
    missing = [name for name in RECOMMENDED if name not in recommends]
    check(not missing, f"Recommends lacks {missing}: {fields.get('Recommends')}")


def fails_package(severity, tag):
    return tag not in LINTIAN_ALLOWED and (severity in "EW" or tag.startswith("hardening-"))


def check_lintian(package):
    # -I --pedantic shows the informational tags too, the hardening ones among
    # them.
    result = subprocess.run(["lintian", "-I", "--pedantic", "--tag-display-limit", "0", package],
                            capture_output=True, timeout=240)
    output = result.stdout.decode(errors="replace")
    found = []
    for line in output.splitlines():
        match = LINTIAN_TAG.match(line)
        if match and fails_package(match.group(1), match.group(2)):
            found.append(line)
    check(not found, "lintian reports:\n" + "\n".join(found))
    check(result.returncode in (0, 1) and (result.returncode == 0 or found),
          f"lintian failed ({result.returncode}): {result.stderr.decode(errors='replace')}")


def check_hardened(root):
    """What lintian cannot see: the program calls the checked forms of the
    functions fortification guards, and the stack protector's."""
    program = os.path.join(root, "usr", "bin", "valuechart")
    imported = run("nm", "--dynamic", "--undefined-only", program).split()
    checked = [name for name in imported
               if re.fullmatch(r"__\w+_chk(@\S+)?", name) and not name.startswith("__stack_chk")]
    check(checked, "the program calls no fortified function: built without _FORTIFY_SOURCE?")
    check(any(name.startswith("__stack_chk_fail") for name in imported),
          "the program has no stack protector")


def check_documentation(root, version):
    doc = os.path.join(root, "usr", "share", "doc", "valuechart")
    with open(os.path.join(doc, "copyright"), encoding="utf-8") as text:
        copyright_file = text.read()
    check(copyright_file.startswith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
        "the copyright file is not machine-readable")
    check("License: Expat" in copyright_file, "the copyright file does not name the MIT licence")
    with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as text:
        first = text.readline()
    check(first.startswith(f"valuechart ({version})"), f"the changelog starts {first!r}")
    manual = os.path.join(root, "usr", "share", "man", "man1", "valuechart.1.gz")
    page = run("man", "--warnings", "-l", manual)
    for section in ("NAME", "THE VALUE FILE", "MOUSE", "FILES", "EXIT STATUS"):
        check(section in page, f"the manual page has no {section} section")


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as text:
        for line in text:
            key, sep, value = line.strip().partition("=")
            if sep:
                entry[key] = value
    return entry


def check_installed_files(root, version):
    share = os.path.join(root, "usr", "share")
    desktop = os.path.join(share, "applications", "valuechart.desktop")
    metainfo = os.path.join(share, "metainfo", "valuechart.metainfo.xml")
    for path in (os.path.join(root, "usr", "bin", "valuechart"), desktop, metainfo):
        check(os.path.exists(path), f"the package does not install {os.path.relpath(path, root)}")
    run("desktop-file-validate", desktop)
    run("appstreamcli", "validate", "--no-net", APPSTREAM_OVERRIDE, metainfo)

    entry = desktop_entry(desktop)
    check(entry.get("Exec") == "valuechart", f"Exec={entry.get('Exec')}: the program takes no arguments")
    icon = os.path.join(share, "icons", "hicolor", "scalable", "apps", entry.get("Icon", "") + ".svg")
    check(os.path.exists(icon), f"Icon={entry.get('Icon')} names no installed icon")

    component = ElementTree.parse(metainfo).getroot()
    launchable = component.findtext("launchable")
    check(launchable == os.path.basename(desktop), f"metainfo launches {launchable}")
    check(component.findtext("project_license") == "MIT",
          f"metainfo project_license {component.findtext('project_license')}")
    releases = [release.get("version") for release in component.iter("release")]
    check(version in releases, f"metainfo releases {releases} lack {version}")


def check_program_starts(root, artifacts):
    work = tempfile.mkdtemp(prefix="valuechart-package-")
    try:
        with open(os.path.join(work, "output.csv"), "w", encoding="ascii") as out:
            out.write("5\n7\n6\n")
        with XSession(artifacts) as x:
            program = x.start([os.path.join(root, "usr", "bin", "valuechart")], work, "valuechart.log")
            form = x.find_window("^Form1$", program)
            icon = x.run("xprop", "-id", str(form), "_NET_WM_ICON")
            check("Icon (" in icon, "the installed program's window has no icon")
            x.close(form)
            code = x.wait_for_exit(program)
            check(code == 0, f"the installed valuechart ended with {code}; see valuechart.log")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    end_on_sigterm()
    cpack, build_dir, version = sys.argv[1:4]
    if "--sanitized" in sys.argv[4:]:
        print("skipped: a package of a sanitizer build is never shipped; "
              "the normal build runs this test")
        return SKIPPED
    require_tools("dpkg", "dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "appstreamcli",
                  "lintian", "man", "xprop")
    scratch = os.path.join(build_dir, "tests", "package", "scratch")
    shutil.rmtree(scratch, ignore_errors=True)
    root = os.path.join(scratch, "root")
    os.makedirs(root)
    try:
        package = build_package(cpack, build_dir, scratch, version)
        check_control(package, version)
        check_lintian(package)
        run("dpkg", "-x", package, root)
        check_installed_files(root, version)
        check_hardened(root)
        check_documentation(root, version)
        check_program_starts(root, scratch)
    except TestFailure as failure:
        print("FAILED:", failure)
        log = os.path.join(scratch, "valuechart.log")
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as text:
                print("--- valuechart.log\n" + text.read())
        return 1
    print("ok:", os.path.basename(package))
    return 0


if __name__ == "__main__":
    sys.exit(main())
