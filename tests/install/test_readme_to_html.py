"""scripts/readme-to-html.py, which makes the user guide from the README:
the Markdown the README uses becomes the right HTML, every text is escaped,
and a section that is missing stops the build."""

import os
import runpy
import subprocess
import sys

import pytest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "readme-to-html.py")
convert = runpy.run_path(SCRIPT)["convert"]


def body(markdown, *sections):
    page = convert(markdown, list(sections) or ["Guide"])
    return page.split("</nav>\n", 1)[1].split("\n</body>", 1)[0]


@pytest.mark.parametrize("markdown, expected", [
    ("# Guide\n\nPlain *words* and **strong** ones.",
     '<h1 id="guide">Guide</h1>\n<p>Plain <em>words</em> and <strong>strong</strong> ones.</p>'),
    ("# Guide\n\nA <script>alert(1)</script> & more",
     '<h1 id="guide">Guide</h1>\n<p>A &lt;script&gt;alert(1)&lt;/script&gt; &amp; more</p>'),
    ("# Guide\n\nKeep `a **b** <c>` as it is",
     '<h1 id="guide">Guide</h1>\n<p>Keep <code>a **b** &lt;c&gt;</code> as it is</p>'),
    ("# Guide\n\n[site](https://example.org) and [bad](javascript:alert(1))",
     '<h1 id="guide">Guide</h1>\n<p><a href="https://example.org">site</a> and [bad](javascript:alert(1))</p>'),
    ("# Guide\n\n```sh\n# not a heading\n**not strong** <b>\n```",
     '<h1 id="guide">Guide</h1>\n<pre><code># not a heading\n**not strong** &lt;b&gt;</code></pre>'),
])
def test_blocks_and_inline_forms(markdown, expected):
    assert body(markdown) == expected


def test_numbered_steps_with_wrapped_lines_and_a_nested_list():
    markdown = "\n".join([
        "# Guide",
        "1. First step, wrapped",
        "   onto a second line that ends at",
        "   0. which stays text.",
        "2. Second step:",
        "   - a point",
        "     wrapped",
        "   - another",
        "10. Tenth, with its own",
        "   shorter indent.",
    ])
    assert body(markdown) == "\n".join([
        '<h1 id="guide">Guide</h1>',
        "<ol>",
        "<li>First step, wrapped onto a second line that ends at 0. which stays text.</li>",
        "<li><p>Second step:</p>\n<ul>\n<li>a point wrapped</li>\n<li>another</li>\n</ul></li>",
        "<li>Tenth, with its own shorter indent.</li>",
        "</ol>",
    ])


def test_a_table_with_an_escaped_bar():
    markdown = "# Guide\n\n| Key | Does |\n|---|---|\n| `a\\|b` | **both** |\n| Ctrl | <x> |\n"
    assert body(markdown) == "\n".join([
        '<h1 id="guide">Guide</h1>',
        "<table>",
        "<tr><th>Key</th><th>Does</th></tr>",
        "<tr><td><code>a|b</code></td><td><strong>both</strong></td></tr>",
        "<tr><td>Ctrl</td><td>&lt;x&gt;</td></tr>",
        "</table>",
    ])


def test_sections_end_at_the_next_heading_of_their_level_and_are_not_repeated():
    markdown = "\n".join([
        "# Top", "intro", "## A first session", "steps", "### The mouse tools", "tools",
        "```", "## not a heading inside code", "```", "## Benchmarks", "numbers",
    ])
    page = convert(markdown, ["A first session", "The mouse tools"])
    assert page.count("The mouse tools</h3>") == 1
    assert "not a heading inside code" in page
    assert "Benchmarks" not in page and "intro" not in page
    assert '<li><a href="#the-mouse-tools">The mouse tools</a></li>' in page


def test_a_missing_section_fails_and_writes_nothing(tmp_path):
    readme = tmp_path / "README.md"
    readme.write_text("# Something else\n", encoding="utf-8")
    out = tmp_path / "index.html"
    run = subprocess.run([sys.executable, SCRIPT, str(readme), str(out), "A first session"],
                         capture_output=True, text=True)
    assert run.returncode == 1
    assert 'no section "A first session"' in run.stderr
    assert not out.exists()
