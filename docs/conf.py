"""Sphinx configuration of the KXVLiBr documentation site.

Built by the CMake target docs (cmake --build build --target docs) into
build/docs/html, from a copy of docs/ beside the pages the build generates
from the library (reference/, _generated/): see docs/tools/generate.py.
"""

from pathlib import Path

_cmake = Path(__file__).resolve().parent / "_generated" / "version.txt"

project = "KXVLiBr"
author = "KXVLiBr"
copyright = "KXVLiBr"
release = _cmake.read_text(encoding="utf-8").strip() if _cmake.exists() else ""
version = release

extensions = ["myst_parser"]
source_suffix = {".md": "markdown"}
root_doc = "index"
exclude_patterns = ["tools", "_build", "_generated/*.md"]
myst_heading_anchors = 3
myst_enable_extensions = ["colon_fence"]
nitpicky = True
suppress_warnings = []

html_theme = "furo"
html_title = f"KXVLiBr {release}"
html_static_path = []
html_copy_source = False
html_show_sourcelink = False

# The site lives with the build, offline: only internal links are checked.
linkcheck_ignore = [r"https?://.*"]
