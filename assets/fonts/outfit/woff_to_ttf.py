#!/usr/bin/env python3
# Rebuilds the committed Outfit TTF files from the WOFF files of the npm package @fontsource/outfit
# (version 5.3.0, Latin subset). WOFF 1 only wraps zlib-compressed sfnt tables, so unwrapping is
# lossless. The per-weight files name their family "Outfit SemiBold" etc.; the name table is
# rewritten to family "Outfit" with the weight as the style, so one family serves every weight.
import struct, sys, zlib
def checksum(b):
    b = b + b'\0' * ((4 - len(b) % 4) % 4)
    return sum(struct.unpack('>%dI' % (len(b)//4), b)) & 0xFFFFFFFF
def rename(nt, family, style):
    fmt, count, soff = struct.unpack('>HHH', nt[:6])
    recs = []
    for i in range(count):
        pid, eid, lid, nid, l, o = struct.unpack('>HHHHHH', nt[6+12*i:18+12*i])
        s = nt[soff+o:soff+o+l]
        if pid == 3 and nid == 1: s = family.encode('utf-16-be')
        if pid == 3 and nid == 2: s = style.encode('utf-16-be')
        recs.append((pid, eid, lid, nid, s))
    head = struct.pack('>HHH', 0, len(recs), 6 + 12*len(recs))
    strings = b''
    for pid, eid, lid, nid, s in recs:
        head += struct.pack('>HHHHHH', pid, eid, lid, nid, len(s), len(strings))
        strings += s
    return head + strings
def convert(src, dst, style):
    data = open(src,'rb').read()
    sig, flavor, length, numTables = struct.unpack('>4sIIH', data[:14])
    assert sig == b'wOFF'
    entries = {}
    for i in range(numTables):
        tag, off, comp, orig, chk = struct.unpack('>4sIIII', data[44+20*i:64+20*i])
        raw = data[off:off+comp]
        if comp < orig: raw = zlib.decompress(raw)
        assert len(raw) == orig
        entries[tag] = bytearray(raw)
    entries[b'name'] = bytearray(rename(bytes(entries[b'name']), 'Outfit', style))
    entries[b'head'][8:12] = b'\0\0\0\0'
    tags = sorted(entries)
    es = 0
    while (1 << (es+1)) <= numTables: es += 1
    sr = (1 << es) * 16
    out = bytearray(struct.pack('>IHHHH', flavor, numTables, sr, es, numTables*16 - sr))
    offset = 12 + 16*numTables
    body = bytearray(); headpos = 0
    for tag in tags:
        raw = bytes(entries[tag])
        if tag == b'head': headpos = offset + len(body)
        out += struct.pack('>4sIII', tag, checksum(raw), offset + len(body), len(raw))
        body += raw + b'\0' * ((4 - len(raw) % 4) % 4)
    font = out + body
    adj = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
    font[headpos+8:headpos+12] = struct.pack('>I', adj)
    open(dst,'wb').write(bytes(font))
if __name__ == '__main__':
    # usage: woff_to_ttf.py <unpacked @fontsource/outfit package>/files <output dir>
    src, out = sys.argv[1], sys.argv[2]
    for w, style in (('400', 'Regular'), ('500', 'Medium'), ('600', 'SemiBold')):
        convert(f'{src}/outfit-latin-{w}-normal.woff', f'{out}/Outfit-{style}.ttf', style)
