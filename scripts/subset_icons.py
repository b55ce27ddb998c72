#!/usr/bin/python3
"""Cuts the Material Symbols icon font down to the icons the interface draws.

The full font holds about 4,000 icons in 4 MB; the page decodes all of it before it
can draw its first icon. The names come from interface/kit/iconNames.ts, whose
type every icon in the code is checked against. Each icon is drawn by ligature (the
letters of its name), so the letters stay and only the ligatures to other icons go.

    scripts/subset_icons.py            (run by the interface's build)

Writes interface/style/generated/material-symbols-outlined.woff2, and does nothing
when that file is newer than the names and the full font.
"""
import os
import re
import sys

try:
    import brotli  # noqa: F401  (fontTools writes woff2 with it)
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError as missing:
    sys.exit(f'{missing}: the icon font is cut with the Debian packages python3-fonttools and python3-brotli '
             '(scripts/deps.sh installs them)')

HERE = os.path.dirname(os.path.abspath(__file__))
INTERFACE = os.path.join(HERE, '..', 'interface')
NAMES = os.path.join(INTERFACE, 'kit', 'iconNames.ts')
FULL_FONT = os.path.join(INTERFACE, 'node_modules', 'material-symbols', 'material-symbols-outlined.woff2')
OUTPUT = os.path.join(INTERFACE, 'style', 'generated', 'material-symbols-outlined.woff2')


def icon_names(path):
    text = open(path, encoding='utf-8').read()
    listing = re.search(r'ICON_NAMES = \[(.*?)\] as const', text, re.S)
    if not listing:
        sys.exit(f'{path}: no ICON_NAMES list found')
    return set(re.findall(r"'([a-z0-9_]+)'", listing.group(1)))


def up_to_date():
    if not os.path.exists(OUTPUT):
        return False
    built = os.path.getmtime(OUTPUT)
    return all(os.path.getmtime(source) < built for source in (NAMES, FULL_FONT, __file__))


def ligature_tables(font):
    for lookup in font['GSUB'].table.LookupList.Lookup:
        for table in lookup.SubTable:
            table = getattr(table, 'ExtSubTable', table)
            if getattr(table, 'ligatures', None) is not None:
                yield table.ligatures


def keep_only_ligatures_for(font, names):
    """Drops every ligature that does not spell one of the names; returns the names spelled."""
    letter = {glyph: chr(code) for code, glyph in font.getBestCmap().items()}
    spelled = set()
    for ligatures in ligature_tables(font):
        for first in list(ligatures):
            kept = []
            for lig in ligatures[first]:
                word = ''.join(letter.get(glyph, '\0') for glyph in [first, *lig.Component])
                if word in names:
                    kept.append(lig)
                    spelled.add(word)
            if kept:
                ligatures[first] = kept
            else:
                del ligatures[first]
    return spelled


def main():
    if up_to_date():
        return
    names = icon_names(NAMES)
    font = TTFont(FULL_FONT)
    unknown = sorted(names - keep_only_ligatures_for(font, names))
    if unknown:
        sys.exit(f'{NAMES}: not icons of Material Symbols Outlined: {", ".join(unknown)}')

    options = subset.Options()
    options.flavor = 'woff2'
    options.layout_features = ['*']
    options.name_IDs = ['*']  # the licence and the family name stay as they are
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    # The letters spell the ligatures; the icons are kept as what those ligatures make.
    subsetter.populate(text='abcdefghijklmnopqrstuvwxyz0123456789_')
    subsetter.subset(font)

    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    partial = OUTPUT + '.part'
    font.flavor = 'woff2'
    font.save(partial)
    os.replace(partial, OUTPUT)
    print(f'icon font: {len(names)} icons, {os.path.getsize(OUTPUT) // 1024} KiB')


if __name__ == '__main__':
    main()
