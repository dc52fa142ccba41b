"""Checks every internal link of the built site: each href and src that is
no URL of another site names a file of the site and, with a #fragment, an
id in that page.

    python3 docs/tools/check_links.py build/docs/html
"""

import sys
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import unquote, urlsplit


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.ids = [], set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name == "id" and value:
                self.ids.add(value)
            if name in ("href", "src") and value:
                self.links.append(value)


def parse(path, cache):
    if path not in cache:
        page = Page()
        page.feed(path.read_text(encoding="utf-8"))
        cache[path] = page
    return cache[path]


def main(argv):
    root = Path(argv[1]).resolve()
    cache, broken, count = {}, [], 0
    for page_path in sorted(root.rglob("*.html")):
        for link in parse(page_path, cache).links:
            parts = urlsplit(link)
            if parts.scheme or parts.netloc or link.startswith(("mailto:", "data:")):
                continue
            target = page_path if not parts.path else (page_path.parent /
                                                       unquote(parts.path)).resolve()
            count += 1
            if target.is_dir():
                target = target / "index.html"
            if not target.exists():
                broken.append(f"{page_path.relative_to(root)}: {link} (no such file)")
            elif parts.fragment and target.suffix == ".html" and \
                    unquote(parts.fragment) not in parse(target, cache).ids:
                broken.append(f"{page_path.relative_to(root)}: {link} (no such anchor)")
    for b in broken:
        print(f"broken link: {b}", file=sys.stderr)
    print(f"check_links: {count} internal links, {len(broken)} broken")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
