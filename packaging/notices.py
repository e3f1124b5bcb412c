#!/usr/bin/env python3
"""The third-party notices of a package, found from the build itself.

The linker's map of each shipped binary names every archive member and object
file that went into it. Those outside the build tree are code of other
libraries, linked statically; each is traced to the package it came from:
Debian's package database (dpkg -S) for the system's files, or the NOTICES
list beside an archive built from a Debian source package
(scripts/win32-deps.sh). The notices hold each such package's copyright file
in full.

  notices.py write --out FILE --map MAP... --build-dir DIR [--common-licenses]
                   [--copyright-template IN --copyright-out OUT]
  notices.py check --notices FILE --map MAP... --build-dir DIR

`write` makes the notices file (and a Debian copyright file from a template
whose @STATIC_LIBRARIES@ becomes the list of the libraries). With
--common-licenses the licence texts the copyright files refer to in
/usr/share/common-licenses are appended, for systems that have no such folder.
`check` fails, naming them, when a statically linked library has no notice or
its notice is not its package's copyright file.
"""

import argparse
import os
import re
import subprocess
import sys

COMMON_LICENSES = "/usr/share/common-licenses"
RULE = "=" * 76
THIN_RULE = "-" * 76


class Library:
    """A package whose code went into the binaries, and what of it."""

    def __init__(self, package, version, copyright_path, origin):
        self.package = package
        self.version = version
        self.copyright_path = copyright_path
        self.origin = origin  # "Debian package" or "Debian source package"
        self.files = set()
        self.binaries = set()

    def copyright_text(self):
        with open(self.copyright_path, encoding="utf-8", errors="replace") as f:
            return f.read().rstrip("\n") + "\n"


def linked_files(map_path):
    """The archives whose members the link used and the object files it
    loaded, as the map names them."""
    archives, objects = set(), set()
    with open(map_path, encoding="utf-8", errors="replace") as f:
        in_members = False
        for line in f:
            if line.startswith("Archive member included"):
                in_members = True
                continue
            if in_members:
                if line.startswith(("Discarded input sections", "Memory Configuration", "Allocating common")):
                    in_members = False
                else:
                    match = re.match(r"^(\S+\.a)\(", line)
                    if match:
                        archives.add(match.group(1))
                    continue
            match = re.match(r"^LOAD (\S+\.o(bj)?)$", line.rstrip("\n"))
            if match:
                objects.add(match.group(1))
    return archives | objects


def inside(path, folder):
    # The linker names the build's own libraries relative to the folder it
    # ran in, which lies in the build tree; outside libraries are absolute.
    if not os.path.isabs(path):
        return True
    folder = os.path.realpath(folder)
    return os.path.commonpath([os.path.realpath(path), folder]) == folder


def deps_notices(path):
    """The entry for an archive in the NOTICES list beside it, if any:
    archive name, source package, version, copyright file (relative to the
    list's prefix)."""
    listing = os.path.join(os.path.dirname(path), "NOTICES")
    if not os.path.isfile(listing):
        return None
    with open(listing, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 4 and fields[0] == os.path.basename(path):
                prefix = os.path.dirname(os.path.dirname(listing))
                return fields[1], fields[2], os.path.join(prefix, fields[3])
    return None


def debian_owners(paths):
    """Debian's package of each path (a path as the map gives it, its
    normalised form or the file it resolves to), from one dpkg -S call."""
    candidates = {}
    for path in paths:
        forms = []
        for form in (path, os.path.normpath(path), os.path.realpath(path)):
            if form not in forms:
                forms.append(form)
        candidates[path] = forms
    queried = sorted({form for forms in candidates.values() for form in forms})
    if not queried:
        return {}
    result = subprocess.run(["dpkg-query", "-S"] + queried, capture_output=True, text=True)
    owner_of = {}
    for line in result.stdout.splitlines():
        packages, sep, path = line.partition(": ")
        if sep and "," not in packages and not packages.startswith("diversion"):
            owner_of[path] = packages.split(":")[0]
    owners = {}
    for path, forms in candidates.items():
        for form in forms:
            if form in owner_of:
                owners[path] = owner_of[form]
                break
    return owners


def debian_version(package):
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else "?"


def find_libraries(maps, build_dir):
    """The packages linked statically into the binaries of `maps`, in the
    order of their names, and the files no package accounts for."""
    libraries, unknown = {}, []
    used = {}  # file -> binaries
    for map_path in maps:
        binary = os.path.basename(map_path[: -len(".map")] if map_path.endswith(".map") else map_path)
        for path in linked_files(map_path):
            if not inside(path, build_dir):
                used.setdefault(path, set()).add(binary)
    outside = []
    for path in sorted(used):
        entry = deps_notices(path)
        if entry:
            name, version, copyright_path = entry
            library = libraries.setdefault(name, Library(name, version, copyright_path, "Debian source package"))
            library.files.add(os.path.basename(path))
            library.binaries |= used[path]
        else:
            outside.append(path)
    owners = debian_owners(outside)
    for path in outside:
        package = owners.get(path)
        if not package:
            unknown.append((path, sorted(used[path])))
            continue
        if package not in libraries:
            libraries[package] = Library(package, debian_version(package),
                                         os.path.join("/usr/share/doc", package, "copyright"), "Debian package")
        libraries[package].files.add(os.path.basename(path))
        libraries[package].binaries |= used[path]
    return [libraries[name] for name in sorted(libraries)], unknown


def heading(number, library):
    return "%d. %s %s (%s)" % (number, library.package, library.version, library.origin)


def write_notices(libraries, out, common_licenses):
    parts = [
        "Third-party notices\n",
        "These programs hold, linked statically, code of the libraries below,\n"
        "found in the build's link maps. Each section names the library's Debian\n"
        "package, the files of it that were linked and into which program, and\n"
        "gives that package's copyright file in full.\n",
    ]
    parts.append("".join("  %s\n" % heading(i, lib) for i, lib in enumerate(libraries, 1)))
    texts = {}
    referred = set()
    for number, library in enumerate(libraries, 1):
        text = library.copyright_text()
        parts.append(RULE + "\n" + heading(number, library) + "\n")
        parts.append("Linked into: %s\nFrom: %s\n" % (", ".join(sorted(library.binaries)),
                                                      ", ".join(sorted(library.files))))
        parts.append(THIN_RULE + "\n")
        if text in texts:
            parts.append("Its copyright file is the same as that of section %d.\n" % texts[text])
        else:
            texts[text] = number
            parts.append(text)
            referred |= set(re.findall(re.escape(COMMON_LICENSES) + r"/([A-Za-z0-9.+_-]*[A-Za-z0-9+])", text))
    if common_licenses:
        present = sorted(name for name in referred if os.path.isfile(os.path.join(COMMON_LICENSES, name)))
        if present:
            parts.append(RULE + "\nThe licence texts referred to above as %s/NAME\n" % COMMON_LICENSES)
            for name in present:
                with open(os.path.join(COMMON_LICENSES, name), encoding="utf-8", errors="replace") as f:
                    parts.append(THIN_RULE + "\n" + name + "\n" + THIN_RULE + "\n" + f.read().rstrip("\n") + "\n")
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(parts))


def write_copyright(libraries, template, out):
    lines = []
    for library in libraries:
        lines.append(" %s %s: %s, linked into %s." % (library.package, library.version,
                                                    ", ".join(sorted(library.files)),
                                                    ", ".join(sorted(library.binaries))))
    with open(template, encoding="utf-8") as f:
        text = f.read()
    with open(out, "w", encoding="utf-8") as f:
        f.write(text.replace("@STATIC_LIBRARIES@\n", "".join(line + "\n" for line in lines)))


def check_notices(libraries, unknown, notices):
    with open(notices, encoding="utf-8", errors="replace") as f:
        text = f.read()
    failures = ["%s, linked into %s, belongs to no package: no notice can be given" % (path, ", ".join(binaries))
                for path, binaries in unknown]
    sections = {}
    for match in re.finditer(r"^%s\n(\d+)\. (\S+) " % re.escape(RULE), text, re.M):
        sections[match.group(2)] = match.start()
    for library in libraries:
        what = "%s (%s), linked into %s" % (", ".join(sorted(library.files)), library.package,
                                           ", ".join(sorted(library.binaries)))
        if library.package not in sections:
            failures.append("%s: no notice" % what)
            continue
        start = sections[library.package]
        end = min([p for p in sections.values() if p > start] + [len(text)])
        section = text[start:end]
        header = section.split(THIN_RULE)[0]
        same = re.search(r"the same as that of section (\d+)\.", section)
        if same:
            number = int(same.group(1))
            match = re.search(r"^%s\n%d\. " % (re.escape(RULE), number), text, re.M)
            section = text[match.start():] if match else ""
        if library.copyright_text() not in section:
            failures.append("%s: the notice is not its copyright file %s" % (what, library.copyright_path))
        for name in library.files:
            if name not in header:
                failures.append("%s: the notice does not name %s" % (what, name))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("mode", choices=["write", "check", "list"])
    parser.add_argument("--map", action="append", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--out")
    parser.add_argument("--notices")
    parser.add_argument("--common-licenses", action="store_true")
    parser.add_argument("--copyright-template")
    parser.add_argument("--copyright-out")
    args = parser.parse_args()

    libraries, unknown = find_libraries(args.map, args.build_dir)
    if args.mode == "list":
        for library in libraries:
            print("%s %s: %s -> %s" % (library.package, library.version, " ".join(sorted(library.files)),
                                       " ".join(sorted(library.binaries))))
        for path, binaries in unknown:
            print("no package: %s -> %s" % (path, " ".join(binaries)))
        return 1 if unknown else 0
    if args.mode == "check":
        failures = check_notices(libraries, unknown, args.notices)
        for failure in failures:
            print("FAIL: " + failure, file=sys.stderr)
        if not failures:
            print("ok: %d statically linked libraries, each with its notice" % len(libraries))
        return 1 if failures else 0
    if unknown:
        for path, binaries in unknown:
            print("notices.py: %s, linked into %s, belongs to no package" % (path, ", ".join(binaries)),
                  file=sys.stderr)
        return 1
    write_notices(libraries, args.out, args.common_licenses)
    if args.copyright_template:
        write_copyright(libraries, args.copyright_template, args.copyright_out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
