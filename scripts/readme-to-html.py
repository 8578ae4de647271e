#!/usr/bin/env python3
"""Turns sections of README.md into the user guide that Help > ZOLTA Help
opens in the desktop's browser.

Usage: readme-to-html.py README.md OUTPUT.html "SECTION TITLE START" ...

Each named section (the heading whose text begins with the given words, up
to the next heading of the same or a higher level) is written in the order
given; a section inside one already written is not repeated. A section that
is not found is an error, so a renamed heading breaks the build instead of
leaving an empty guide.

Only the Markdown the README uses is understood: ATX headings, paragraphs,
ordered and bulleted lists with indented continuation lines, pipe tables,
fenced code blocks, and the inline forms `code`, **strong**, *emphasis* and
[text](link). Everything else is text, and all text is escaped, so the
README can hold any character without breaking the page.
"""

import html
import re
import sys

HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
ORDERED = re.compile(r"^(\d+)\.\s+(.*)$")
BULLET = re.compile(r"^[-*+]\s+(.*)$")
FENCE = re.compile(r"^```")
TABLE_RULE = re.compile(r"^\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
STRONG = re.compile(r"\*\*(.+?)\*\*")
EMPHASIS = re.compile(r"(?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*])")
LINK = re.compile(r"\[([^\]]+)\]\(([^)\s]+)\)")
SAFE_LINK = re.compile(r"^(https?://|mailto:|#|[\w./-]+$)")


def plain_text(text):
    """Heading text as the reader sees it, for the contents and the ids."""
    text = CODE_SPAN.sub(lambda m: m.group(2), text)
    text = STRONG.sub(r"\1", text)
    return EMPHASIS.sub(r"\1", text)


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", plain_text(text).lower()).strip("-") or "section"


def inline(text):
    """Inline Markdown to HTML; code spans keep their content literally."""
    out = []
    pos = 0
    for m in CODE_SPAN.finditer(text):
        out.append(inline_words(text[pos:m.start()]))
        out.append("<code>" + html.escape(m.group(2).strip()) + "</code>")
        pos = m.end()
    out.append(inline_words(text[pos:]))
    return "".join(out)


def inline_words(text):
    text = html.escape(text, quote=False)

    def link(m):
        target = html.unescape(m.group(2))
        if not SAFE_LINK.match(target):
            return m.group(0)
        return '<a href="%s">%s</a>' % (html.escape(target), m.group(1))

    text = LINK.sub(link, text)
    text = STRONG.sub(r"<strong>\1</strong>", text)
    return EMPHASIS.sub(r"<em>\1</em>", text)


def table_cells(line):
    line = line.strip()
    if line.startswith("|"):
        line = line[1:]
    if line.endswith("|") and not line.endswith("\\|"):
        line = line[:-1]
    cells = re.split(r"(?<!\\)\|", line)
    return [c.strip().replace("\\|", "|") for c in cells]


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def blocks_to_html(lines):
    """Block-level Markdown (a list of lines without newlines) to HTML."""
    out = []
    i = 0
    n = len(lines)
    while i < n:
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            i += 1
            continue
        if FENCE.match(stripped):
            i += 1
            code = []
            while i < n and not FENCE.match(lines[i].strip()):
                code.append(lines[i])
                i += 1
            i += 1  # the closing fence (or the end)
            out.append("<pre><code>" + html.escape("\n".join(code)) + "</code></pre>")
            continue
        heading = HEADING.match(stripped)
        if heading:
            level = len(heading.group(1))
            text = heading.group(2)
            out.append('<h%d id="%s">%s</h%d>' % (level, slug(text), inline(text), level))
            i += 1
            continue
        if stripped.startswith("|") and i + 1 < n and TABLE_RULE.match(lines[i + 1].strip()):
            header = table_cells(stripped)
            i += 2
            rows = []
            while i < n and lines[i].strip().startswith("|"):
                rows.append(table_cells(lines[i]))
                i += 1
            out.append("<table>")
            out.append("<tr>" + "".join("<th>%s</th>" % inline(c) for c in header) + "</tr>")
            for row in rows:
                out.append("<tr>" + "".join("<td>%s</td>" % inline(c) for c in row) + "</tr>")
            out.append("</table>")
            continue
        ordered = ORDERED.match(stripped)
        bullet = BULLET.match(stripped)
        if ordered or bullet:
            i = list_to_html(lines, i, out, ordered is not None)
            continue
        paragraph = [stripped]
        i += 1
        while i < n and lines[i].strip() and not starts_block(lines, i):
            paragraph.append(lines[i].strip())
            i += 1
        out.append("<p>" + inline(" ".join(paragraph)) + "</p>")
    return "\n".join(out)


def starts_block(lines, i):
    """Whether line i interrupts a paragraph. As in CommonMark, only an
    ordered list starting at 1 does, so a wrapped line that begins with a
    number stays text."""
    s = lines[i].strip()
    ordered = ORDERED.match(s)
    return bool(HEADING.match(s) or FENCE.match(s) or (ordered and ordered.group(1) == "1") or BULLET.match(s) or
                (s.startswith("|") and i + 1 < len(lines) and TABLE_RULE.match(lines[i + 1].strip())))


def list_to_html(lines, i, out, ordered):
    """One list starting at line i; returns the index after it."""
    pattern = ORDERED if ordered else BULLET
    base = indent_of(lines[i])
    items = []
    first = None
    n = len(lines)
    while i < n:
        m = pattern.match(lines[i].strip())
        if not m or indent_of(lines[i]) != base:
            break
        if ordered and first is None:
            first = int(m.group(1))
        body = [m.group(2) if ordered else m.group(1)]
        # Continuation lines lose the item's indentation, so a list nested
        # in the item keeps its own.
        content = base + len(lines[i].strip()) - len(body[0])
        i += 1
        # Continuation: indented lines, blank lines followed by indented
        # ones, and lazy lines directly after the item's text.
        while i < n:
            line = lines[i]
            if not line.strip():
                if i + 1 < n and lines[i + 1].strip() and indent_of(lines[i + 1]) > base:
                    body.append("")
                    i += 1
                    continue
                break
            if indent_of(line) > base:
                body.append(line[min(indent_of(line), content):])
                i += 1
                continue
            if starts_block(lines, i) or pattern.match(line.strip()):
                break
            body.append(line.strip())
            i += 1
        items.append(body)
        while i < n and not lines[i].strip() and i + 1 < n and pattern.match(lines[i + 1].strip()) \
                and indent_of(lines[i + 1]) == base:
            i += 1
    tag = "ol" if ordered else "ul"
    start = ' start="%d"' % first if ordered and first not in (None, 1) else ""
    out.append("<%s%s>" % (tag, start))
    for body in items:
        inner = blocks_to_html(body)
        # A single paragraph in an item needs no paragraph of its own.
        if inner.startswith("<p>") and inner.count("<p>") == 1 and inner.endswith("</p>"):
            inner = inner[3:-4]
        out.append("<li>" + inner + "</li>")
    out.append("</%s>" % tag)
    return i


def find_section(lines, title):
    """(start, end) line indices of the section whose heading begins with
    title, or None."""
    for i, line in enumerate(lines):
        m = HEADING.match(line.strip())
        if m and plain_text(m.group(2)).startswith(title):
            level = len(m.group(1))
            end = i + 1
            in_fence = False
            while end < len(lines):
                s = lines[end].strip()
                if FENCE.match(s):
                    in_fence = not in_fence
                elif not in_fence:
                    h = HEADING.match(s)
                    if h and len(h.group(1)) <= level:
                        break
                end += 1
            return i, end
    return None


STYLE = """body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
code { font-family: monospace; background: #f0f0f0; padding: 0 0.2em; }
pre code { display: block; padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.6em; text-align: left; }
li { margin-bottom: 0.4em; }
nav { border-bottom: 1px solid #ddd; margin-bottom: 1em; }"""


def convert(readme_text, titles):
    lines = readme_text.splitlines()
    ranges = []
    for title in titles:
        found = find_section(lines, title)
        if found is None:
            raise ValueError('no section "%s"' % title)
        if any(start <= found[0] and found[1] <= end for start, end in ranges):
            continue
        ranges.append(found)
    body = "\n".join(blocks_to_html(lines[start:end]) for start, end in ranges)
    contents = []
    for start, end in ranges:
        for line in lines[start:end]:
            m = HEADING.match(line.strip())
            if m and len(m.group(1)) <= 3:
                contents.append('<li><a href="#%s">%s</a></li>' % (slug(m.group(2)), inline(m.group(2))))
    return """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>ZOLTA Help</title>
<style>
%s
</style>
</head>
<body>
<h1>ZOLTA Help</h1>
<nav><ul>
%s
</ul>
<p><strong>Help &#9656; Keyboard Shortcuts</strong> in the program lists every key.</p></nav>
%s
</body>
</html>
""" % (STYLE, "\n".join(contents), body)


def main(argv):
    if len(argv) < 4:
        sys.stderr.write("usage: readme-to-html.py README.md OUTPUT.html SECTION...\n")
        return 2
    with open(argv[1], encoding="utf-8") as f:
        text = f.read()
    try:
        page = convert(text, argv[3:])
    except ValueError as e:
        sys.stderr.write("readme-to-html.py: %s: %s\n" % (argv[1], e))
        return 1
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
