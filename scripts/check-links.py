#!/usr/bin/env python3
"""Checks the links of the README and of the pages in doc/.

Every link or image to a file of the repository must name a file or folder
that exists, and every link to a heading (page.md#heading, or #heading on
the same page) must name a heading that page has, spelled as GitHub makes
its anchors. Links inside code are not links. Links to other sites are
listed but not followed: the tests run without the network.

Usage: scripts/check-links.py [FILE...]   (README.md and doc/*.md by default)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

FENCE = re.compile(r"^(```|~~~).*?^\1[ \t]*$", re.M | re.S)
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1", re.S)
# [text](target) and ![text](target), with an optional "title".
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HEADING = re.compile(r"^#{1,6}[ \t]+(.+?)[ \t]*#*[ \t]*$", re.M)


def without_code(text):
    text = FENCE.sub("", text)
    return CODE_SPAN.sub("", text)


def anchor(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped,
    spaces made hyphens."""
    heading = re.sub(r"[`*_]|\[([^\]]*)\]\([^)]*\)", r"\1", heading).strip().lower()
    heading = re.sub(r"[^\w\- ]", "", heading)
    return heading.replace(" ", "-")


def anchors_of(path):
    seen = {}
    result = set()
    for heading in HEADING.findall(FENCE.sub("", path.read_text(encoding="utf-8"))):
        name = anchor(heading)
        count = seen.get(name, 0)
        seen[name] = count + 1
        result.add(name if count == 0 else f"{name}-{count}")
    return result


def problems_in(page):
    problems = []
    external = 0
    text = without_code(page.read_text(encoding="utf-8"))
    for target in LINK.findall(text):
        if re.match(r"[a-z][a-z0-9+.-]*:", target, re.I):
            external += 1
            continue
        path_part, _, fragment = target.partition("#")
        linked = (page.parent / path_part).resolve() if path_part else page
        where = f"{page.relative_to(ROOT)}: link {target}"
        if not linked.exists():
            problems.append(f"{where}: no such file")
            continue
        try:
            linked.relative_to(ROOT)
        except ValueError:
            problems.append(f"{where}: outside the repository")
            continue
        if fragment:
            if linked.suffix != ".md":
                problems.append(f"{where}: a heading in a file that has none")
            elif fragment not in anchors_of(linked):
                problems.append(f"{where}: {linked.name} has no heading #{fragment}")
    return problems, external


def main(argv):
    pages = [pathlib.Path(a).resolve() for a in argv[1:]]
    if not pages:
        pages = [ROOT / "README.md", *sorted((ROOT / "doc").glob("*.md"))]
    problems = []
    external = 0
    for page in pages:
        found, outside = problems_in(page)
        problems += found
        external += outside
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"links: {len(pages)} pages checked, {len(problems)} broken, "
          f"{external} to other sites not followed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
