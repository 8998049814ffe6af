#!/usr/bin/env python3
"""The release job, rehearsed on Linux with the scripts the workflow calls:
the tag check and notes (release-notes.sh), the player's zip
(make-player-zip.py, with a stand-in for the DLL msbuild makes), the source
zip (make-source-zip.py), the preview page's zip (make-preview-zip.py, from
a stand-in for the folder scripts/web.sh builds), and the check and
SHA256SUMS (release-files.py), whose list of published files is the one the
rehearsal expects.

It runs on the repository as checked out, and on a copy whose every text
file has CRLF line endings, as a Windows runner's checkout would give them
without .gitattributes: both must publish the same names, and the same
install text. A copy whose version is empty or malformed must make no file
at all. Given the install text CMake configures for the CPack zip (its one
argument), the player's zip must hold the same bytes. A file the list names
that the rehearsal cannot make fails it: a new release file needs its maker
in MAKERS below. In the workflow, a job must upload each listed file as a
release-* artifact, and the release job must wait for every such job."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.normpath(os.path.join(HERE, ".."))
SCRIPTS = os.path.join(REPOSITORY, "scripts")
WORKFLOW = os.path.join(REPOSITORY, ".github", "workflows", "windows.yml")
STAND_IN_DLL = b"MZ a stand-in for the Tallowmere.dll msbuild builds\n"

# Laid out as the host's folder is, and as the windows preset's CPack zip.
PLAYER_ZIP_FILES = [
    "Tallowmere-LICENSE.txt",
    "Tallowmere-THIRD_PARTY_NOTICES.txt",
    "Tallowmere-install.txt",
    "data/assets/bell.png",
    "plugins/Tallowmere.dll",
    "plugins/settings/tallowmere.set",
]

failures = 0


def report(passed, what, detail=""):
    global failures
    print(f"release_rehearsal: {'ok     ' if passed else 'FAILED '} {what}" + ("" if passed else f": {detail}"))
    failures += not passed


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def make_player_zip(checkout, release, scratch):
    dll = os.path.join(scratch, "Tallowmere.dll")
    with open(dll, "wb") as stand_in:
        stand_in.write(STAND_IN_DLL)
    return run(sys.executable, os.path.join(SCRIPTS, "make-player-zip.py"),
               "--project", os.path.join(checkout, "Tallowmere.vcxproj"), "--dll", dll, "--output", release)


def make_source_zip(checkout, release, _scratch):
    return run(sys.executable, os.path.join(SCRIPTS, "make-source-zip.py"),
               "--project", os.path.join(checkout, "Tallowmere.vcxproj"), "--output", release)


# A stand-in for the folder scripts/web.sh --build-only builds: the kinds of
# file the page has, one in a subfolder, with bytes a text conversion would
# change (CRLF, NUL, bytes that are not UTF-8).
STAND_IN_PAGE = {
    "index.html": b"<!doctype html>\r\n<canvas id=\"screen\"></canvas><script src=\"tallowmere.js\"></script>\n",
    "tallowmere.js": b"// a stand-in for the page's script\n",
    "tallowmere.wasm": b"\0asm\1\0\0\0\xff\xfe\r\n",
    "fonts/DejaVuSans.ttf": b"\0\1\0\0 a stand-in font\n",
    "fonts/DejaVuSans-LICENSE.txt": b"a stand-in licence\n",
    "LICENSE.txt": b"a stand-in for the page's copy of LICENSE\n",
    "THIRD_PARTY_NOTICES.txt": b"a stand-in for the page's copy of THIRD_PARTY_NOTICES.md\n",
}


def stand_in_page(folder, files=STAND_IN_PAGE):
    for name, content in files.items():
        path = os.path.join(folder, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as page_file:
            page_file.write(content)
    return folder


def run_preview_maker(checkout, release, page):
    return run(sys.executable, os.path.join(SCRIPTS, "make-preview-zip.py"),
               "--project", os.path.join(checkout, "Tallowmere.vcxproj"), "--output", release,
               *(["--page", page] if page else []))


def make_preview_zip(checkout, release, scratch):
    page = os.path.join(scratch, "page")
    if not os.path.isdir(page):
        stand_in_page(page)
    return run_preview_maker(checkout, release, page)


# What makes each file scripts/release-files.py lists, by the end of its name.
MAKERS = {
    "-win64.zip": make_player_zip,
    "-source.zip": make_source_zip,
    "-preview.zip": make_preview_zip,
}


def listed_names(version):
    result = run(sys.executable, os.path.join(SCRIPTS, "release-files.py"), "names", version)
    if result.returncode != 0:
        raise SystemExit(f"release_rehearsal: release-files.py names failed: {result.stderr}")
    return result.stdout.splitlines()


def crlf_checkout(scratch):
    """The repository's tracked files, every text file with CRLF endings."""
    checkout = os.path.join(scratch, "crlf-checkout")
    listing = run("git", "-C", REPOSITORY, "ls-files", "--eol", "-z")
    if listing.returncode != 0:
        return None
    for entry in filter(None, listing.stdout.split("\0")):
        info, path = entry.split("\t", 1)
        source = os.path.join(REPOSITORY, path)
        if not os.path.isfile(source):
            continue
        target = os.path.join(checkout, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(source, "rb") as original:
            content = original.read()
        if "i/lf" in info.split() or "i/crlf" in info.split():
            content = content.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        with open(target, "wb") as copy:
            copy.write(content)
    return checkout


def rehearse(label, checkout, scratch):
    """The release job on one checkout; the names it would publish and the
    install text, or None when it cannot get that far."""
    work = os.path.join(scratch, label)
    release = os.path.join(work, "release")
    os.makedirs(release)
    header = os.path.join(checkout, "plugin", "version.h")
    changelog = os.path.join(checkout, "CHANGELOG.md")
    version = run(sys.executable, os.path.join(SCRIPTS, "read_version.py"), header).stdout.strip()
    report(bool(version), f"{label}: the version reads {version!r}")
    if not version:
        return None

    notes = run(os.path.join(SCRIPTS, "release-notes.sh"), f"v{version}", changelog, header)
    report(notes.returncode == 0 and notes.stdout.strip() and "\r" not in notes.stdout,
           f"{label}: the tag v{version} passes, with its notes", notes.stderr)
    wrong = run(os.path.join(SCRIPTS, "release-notes.sh"), f"v{version}.9", changelog, header)
    report(wrong.returncode == 1 and "is not v" in wrong.stderr, f"{label}: another tag fails", wrong.stderr)

    expected = listed_names(version)
    for name in expected[:-1]:
        maker = next((make for ending, make in MAKERS.items() if name.endswith(ending)), None)
        if maker is None:
            report(False, f"{label}: {name}", "the list names it and the rehearsal has no maker for it")
            continue
        made = maker(checkout, release, work)
        report(made.returncode == 0 and made.stdout.strip() == os.path.join(release, name),
               f"{label}: {name} is made", made.stderr or made.stdout)

    check = run(sys.executable, os.path.join(SCRIPTS, "release-files.py"), "check", release)
    published = [os.path.basename(path) for path in check.stdout.splitlines()]
    report(check.returncode == 0 and published == expected,
           f"{label}: release-files.py check publishes {', '.join(published)}", check.stderr)
    verified = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=release,
                              capture_output=True, text=True)
    report(verified.returncode == 0 and verified.stdout.count(": OK") == len(expected) - 1,
           f"{label}: sha256sum --check SHA256SUMS passes for every zip", verified.stdout + verified.stderr)

    preview = check_preview_zip(label, checkout, os.path.join(release, f"Tallowmere-{version}-preview.zip"), work)

    player_zip = os.path.join(release, f"Tallowmere-{version}-win64.zip")
    if not os.path.isfile(player_zip):
        return published, None, preview
    with zipfile.ZipFile(player_zip) as archive:
        names = sorted(archive.namelist())
        install = archive.read("Tallowmere-install.txt")
        licence = archive.read("Tallowmere-LICENSE.txt") if "Tallowmere-LICENSE.txt" in names else b""
        dll = archive.read("plugins/Tallowmere.dll") if "plugins/Tallowmere.dll" in names else b""
    report(names == PLAYER_ZIP_FILES and dll == STAND_IN_DLL, f"{label}: the player's zip holds the host's layout",
           f"{names}")
    with open(os.path.join(REPOSITORY, "LICENSE"), "rb") as original:
        report(licence == original.read().replace(b"\n", b"\r\n"),
               f"{label}: the player's zip carries the licence, CRLF throughout", licence[:80])
    first_line = install.split(b"\r\n", 1)[0].decode("utf-8")
    report(first_line.startswith(f"Tallowmere {version}: ") and b"@" not in install
           and install.count(b"\n") == install.count(b"\r\n"),
           f"{label}: the install text starts {first_line[:30]!r}..., CRLF throughout", first_line)
    return published, install, preview


def check_preview_zip(label, checkout, preview_zip, work):
    """The preview zip holds the page's files, each at its path and byte for
    byte, and the same page with its files dated otherwise gives the same
    zip; its bytes, or None when it was not made."""
    if not os.path.isfile(preview_zip):
        return None
    with zipfile.ZipFile(preview_zip) as archive:
        held = {name: archive.read(name) for name in archive.namelist()}
    report(held == STAND_IN_PAGE, f"{label}: the preview zip holds the page's files, byte for byte",
           f"{sorted(held)}")
    with open(preview_zip, "rb") as made:
        first = made.read()
    for name in STAND_IN_PAGE:
        os.utime(os.path.join(work, "page", *name.split("/")), (2_000_000_000, 2_000_000_000))
    again = os.path.join(work, "again")
    remade = make_preview_zip(checkout, again, work)
    with open(os.path.join(again, os.path.basename(preview_zip)), "rb") as made_again:
        report(remade.returncode == 0 and made_again.read() == first,
               f"{label}: the preview zip is the same, byte for byte, when its files are dated otherwise",
               remade.stderr)
    return first


def broken_version(scratch, checkout, label, line):
    """A copy of the checkout whose version line is LINE: nothing is made."""
    broken = os.path.join(scratch, label)
    shutil.copytree(checkout, broken)
    with open(os.path.join(broken, "plugin", "version.h"), "w", encoding="utf-8") as header:
        header.write(f"#pragma once\r\n{line}\r\n")
    release = os.path.join(broken, "release")
    os.makedirs(release)
    results = [maker(broken, release, broken) for maker in MAKERS.values()]
    notes = run(os.path.join(SCRIPTS, "release-notes.sh"), "v", os.path.join(broken, "CHANGELOG.md"),
                os.path.join(broken, "plugin", "version.h"))
    report(all(result.returncode != 0 and "TALLOWMERE_VERSION" in result.stderr for result in results)
           and notes.returncode != 0 and not os.listdir(release),
           f"{label}: every maker and the tag check fail, and no file is made",
           "; ".join(result.stderr.strip() for result in results) + f"; {os.listdir(release)}")


# name | the page's files (None: no --page; a string: --page names that file) | words of the error
UNUSABLE_PAGES = [
    ("no page named", None, "name the page's folder with --page"),
    ("a file named as the page", "tallowmere.wasm", "is not a folder"),
    ("an empty folder", {}, "has no index.html"),
    ("index.html only in a subfolder", {"site/index.html": b"<!doctype html>\n"}, "has no index.html"),
    ("a page without the licence", {name: content for name, content in STAND_IN_PAGE.items() if name != "LICENSE.txt"},
     "has no LICENSE.txt"),
]


def unusable_pages(scratch):
    """A page folder the maker cannot publish: it fails, saying why, and makes nothing."""
    for label, files, words in UNUSABLE_PAGES:
        work = os.path.join(scratch, "unusable", label.replace(" ", "-"))
        release = os.path.join(work, "release")
        os.makedirs(release)
        if files is None:
            page = None
        elif isinstance(files, str):
            page = os.path.join(stand_in_page(os.path.join(work, "page")), files)
        else:
            page = stand_in_page(os.path.join(work, "page"), files)
            os.makedirs(page, exist_ok=True)
        made = run_preview_maker(REPOSITORY, release, page)
        report(made.returncode != 0 and words in made.stderr and not os.listdir(release),
               f"the preview zip of {label} fails, saying {words!r}", made.stderr)


def misnamed_zip(scratch, version):
    """What the old workflow would have published from a CRLF checkout."""
    release = os.path.join(scratch, "misnamed")
    os.makedirs(release)
    for name in ["Tallowmere--win64.zip"] + listed_names(version)[1:-1]:
        open(os.path.join(release, name), "wb").close()
    check = run(sys.executable, os.path.join(SCRIPTS, "release-files.py"), "check", release, version)
    report(check.returncode == 1 and "holds Tallowmere--win64.zip" in check.stderr
           and f"has no Tallowmere-{version}-win64.zip" in check.stderr
           and not os.path.exists(os.path.join(release, "SHA256SUMS")),
           "a zip named with an empty version stops the release before SHA256SUMS", check.stderr)


def needs_of(job):
    """The jobs a job waits for: `needs` is one name or a list of them."""
    needs = job.get("needs", [])
    return [needs] if isinstance(needs, str) else needs


def release_workflow():
    """The workflow runs these scripts, and nothing else, to make and check a
    release; a job uploads each listed file as a release-* artifact, and the
    release job waits for every such job; the page is deployed only after
    a release."""
    with open(WORKFLOW, encoding="utf-8") as workflow:
        text = workflow.read()
    calls = ["scripts/make-player-zip.py", "scripts/make-source-zip.py", "scripts/make-preview-zip.py",
             "scripts/release-notes.sh", "scripts/release-files.py check release", "pattern: release-*"]
    # Checking files against a list of sums is another matter than writing one.
    report(all(call in text for call in calls)
           and not re.search(r"Compress-Archive|^(?!.*--check).*sha256sum ", text, re.MULTILINE),
           "the workflow makes and checks the release with these scripts only")

    jobs = yaml.safe_load(text)["jobs"]
    uploads = {}  # release-* artifact: (the job that uploads it, its path)
    for job_name, job in jobs.items():
        for step in job.get("steps", []):
            given = step.get("with") or {}
            if step.get("uses", "").startswith("actions/upload-artifact@") and given.get("name", "").startswith("release-"):
                uploads[given["name"]] = (job_name, given.get("path", ""))
    for ending in MAKERS:
        uploaders = [name for name, (_job, path) in uploads.items() if path.endswith(ending)]
        report(len(uploaders) == 1, f"the workflow uploads the *{ending} as one release-* artifact",
               f"{uploaders or 'none does'}")
    release = jobs.get("release", {})
    waited = sorted({job for job, _path in uploads.values()} - set(needs_of(release)))
    report(not waited, "the release job needs every job that uploads a release file", f"it does not need {waited}")
    pages = jobs.get("pages", {})
    report(pages.get("if") == release.get("if") and "release" in needs_of(pages),
           "the page is deployed on a version tag, after the release", f"if: {pages.get('if')}, needs: {pages.get('needs')}")


def main(arguments):
    with tempfile.TemporaryDirectory() as scratch:
        as_is = rehearse("as checked out", REPOSITORY, scratch)
        if arguments and as_is is not None:
            with open(arguments[0], "rb") as configured:
                report(configured.read() == as_is[1],
                       "the player's zip has the install text of the CPack zip, byte for byte", arguments[0])
        checkout = crlf_checkout(scratch)
        if checkout is None:
            print("release_rehearsal: not a git checkout; the CRLF rehearsal is skipped")
        else:
            crlf = rehearse("every text file CRLF", checkout, scratch)
            report(as_is is not None and crlf == as_is,
                   "a CRLF checkout publishes the same names, install text and preview zip")
            broken_version(scratch, checkout, "an empty version", '#define TALLOWMERE_VERSION ""')
            broken_version(scratch, checkout, "a malformed version", '#define TALLOWMERE_VERSION "1.2-rc"')
        unusable_pages(scratch)
        misnamed_zip(scratch, "1.2.3")
        release_workflow()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
