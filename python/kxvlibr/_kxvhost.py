"""The console script kxvhost: runs the library's command-line host.

The wheel carries the compiled kxvhost beside the package's copy of the
module, so the program a pip user runs is the one the CMake build installs
in bin/ and the Debian package in /usr/bin: the same options, reports and
exit statuses, the module's exports called as a host calls them. This
script only replaces itself with that program.
"""

import os
import sys


def main():
    program = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kxvhost")
    if not os.access(program, os.X_OK):
        sys.exit(f"kxvhost: no program {program} beside the package (a package built "
                 "without it; the CMake build installs kxvhost in bin/)")
    os.execv(program, [program, *sys.argv[1:]])


if __name__ == "__main__":
    main()
