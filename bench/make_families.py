#!/usr/bin/python3
# Makes COUNT font families in FOLDER, each a copy of SOURCE renamed "Vellora Bench NNN", and a fontconfig
# file that sees only them and the system's fonts, for measuring the Choose Font dialog with many families.
# Usage: make_families.py SOURCE FOLDER COUNT   (prints the fontconfig file's path)
import os
import sys

from fontTools.ttLib import TTFont

source, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.makedirs(folder, exist_ok=True)
for i in range(count):
    font = TTFont(source)
    family = "Vellora Bench %03d" % i
    for record in font["name"].names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID in (4, 18):
            record.string = family + " Regular"
        elif record.nameID == 6:
            record.string = "VelloraBench%03d-Regular" % i
    font.save(os.path.join(folder, "family-%03d.ttf" % i))

config = os.path.join(folder, "fonts.conf")
with open(config, "w") as f:
    f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
            '  <cachedir>%s/cache</cachedir>\n'   # first, so the cache of these fonts is written here
            '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
            '  <dir>%s</dir>\n</fontconfig>\n' % (folder, folder))
print(config)
