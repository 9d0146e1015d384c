#!/usr/bin/env python3
"""The stroked lines of a PDF file, measured in millimetres on each page.

Prints one JSON object: {"pages": [{"width_mm", "height_mm", "strokes":
[{"width_mm", "box_mm": [x0, y0, x1, y1]}]}]}, the box of each stroked path
in the page's own coordinates (origin at the lower left), its curves sampled
finely, and the pen's width. Reads plain and Flate-compressed content
streams, form XObjects and the line widths of graphics states: enough for
the PDF files that cairo and Chromium write, to check the scale of a print
without trusting the program that made it.
"""
import json
import math
import re
import sys
import zlib

MM_PER_PT = 25.4 / 72


def objects(data):
    table = {}
    for m in re.finditer(rb"(\d+)\s+(\d+)\s+obj\b(.*?)\bendobj", data, re.S):
        table[int(m.group(1))] = m.group(3)
    return table


def stream_of(body):
    m = re.search(rb"stream\r?\n", body)
    if not m:
        return b""
    head = body[: m.start()]
    raw = body[m.end():]
    raw = raw[: raw.rfind(b"endstream")]
    if b"/FlateDecode" in head:
        return zlib.decompressobj().decompress(raw)
    return raw


def dict_value(body, key):
    """The text after /key in a dictionary: a reference, a number array or a nested dict."""
    m = re.search(rb"/" + key + rb"\s*(\d+\s+\d+\s+R|\[[^\]]*\]|<<)", body)
    if not m:
        return None
    if m.group(1) == b"<<":
        start = m.end()
        depth = 1
        i = start
        while depth and i < len(body):
            if body[i:i + 2] == b"<<":
                depth += 1
                i += 2
            elif body[i:i + 2] == b">>":
                depth -= 1
                i += 2
            else:
                i += 1
        return b"<<" + body[start:i]
    return m.group(1)


def deref(table, value):
    if value is None:
        return None
    m = re.fullmatch(rb"\s*(\d+)\s+\d+\s+R\s*", value)
    return table.get(int(m.group(1))) if m else value


def named_refs(table, resources, kind):
    sub = deref(table, dict_value(resources or b"", kind))
    if not sub:
        return {}
    return {name.decode(): int(ref) for name, ref in re.findall(rb"/([^\s/<>\[\]]+)\s+(\d+)\s+\d+\s+R", sub)}


TOKEN = re.compile(rb"\((?:\\.|[^\\)])*\)|<<|>>|<[0-9A-Fa-f\s]*>|\[|\]|/[^\s/<>\[\]()]+|[-+]?(?:\d+\.?\d*|\.\d+)|[A-Za-z'\"*]+|%[^\n]*")


def multiply(a, b):
    return [a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
            a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]]


def apply(m, x, y):
    return m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]


def run(table, content, resources, ctm, strokes):
    states = named_refs(table, resources, b"ExtGState")
    forms = named_refs(table, resources, b"XObject")
    stack = []
    width = 1.0
    operands = []
    path = []  # points in page coordinates
    current = (0, 0)
    start = (0, 0)
    in_text = False
    for token in TOKEN.findall(content):
        if token[:1] in b"(<%[]" or token == b">>":
            if token[:1] == b"/":
                operands.append(token)
            continue
        if token[:1] == b"/":
            operands.append(token)
            continue
        try:
            operands.append(float(token))
            continue
        except ValueError:
            pass
        op = token.decode()
        nums = [v for v in operands if isinstance(v, float)]
        if op == "BT":
            in_text = True
        elif op == "ET":
            in_text = False
        elif in_text:
            pass
        elif op == "q":
            stack.append((ctm, width))
        elif op == "Q" and stack:
            ctm, width = stack.pop()
        elif op == "cm" and len(nums) >= 6:
            ctm = multiply(nums[-6:], ctm)
        elif op == "w" and nums:
            width = nums[-1]
        elif op == "gs" and operands and isinstance(operands[-1], bytes):
            state = table.get(states.get(operands[-1][1:].decode(), -1), b"")
            m = re.search(rb"/LW\s+([-+]?[\d.]+)", state)
            if m:
                width = float(m.group(1))
        elif op == "m" and len(nums) >= 2:
            current = start = (nums[-2], nums[-1])
            path.append(apply(ctm, *current))
        elif op == "l" and len(nums) >= 2:
            current = (nums[-2], nums[-1])
            path.append(apply(ctm, *current))
        elif op in ("c", "v", "y") and len(nums) >= 4:
            if op == "c":
                p1, p2, p3 = (nums[-6], nums[-5]), (nums[-4], nums[-3]), (nums[-2], nums[-1])
            elif op == "v":
                p1, p2, p3 = current, (nums[-4], nums[-3]), (nums[-2], nums[-1])
            else:
                p1, p2, p3 = (nums[-4], nums[-3]), (nums[-2], nums[-1]), (nums[-2], nums[-1])
            p0 = current
            for k in range(1, 33):
                t = k / 32
                s = 1 - t
                x = s ** 3 * p0[0] + 3 * s * s * t * p1[0] + 3 * s * t * t * p2[0] + t ** 3 * p3[0]
                y = s ** 3 * p0[1] + 3 * s * s * t * p1[1] + 3 * s * t * t * p2[1] + t ** 3 * p3[1]
                path.append(apply(ctm, x, y))
            current = p3
        elif op == "re" and len(nums) >= 4:
            x, y, w, h = nums[-4:]
            for corner in ((x, y), (x + w, y), (x + w, y + h), (x, y + h)):
                path.append(apply(ctm, *corner))
        elif op == "h":
            current = start
        elif op in ("S", "s", "B", "B*", "b", "b*"):
            if path:
                xs = [p[0] for p in path]
                ys = [p[1] for p in path]
                scale = math.sqrt(abs(ctm[0] * ctm[3] - ctm[1] * ctm[2]))
                strokes.append({"width_mm": width * scale * MM_PER_PT,
                                "box_mm": [min(xs) * MM_PER_PT, min(ys) * MM_PER_PT,
                                           max(xs) * MM_PER_PT, max(ys) * MM_PER_PT]})
            path = []
        elif op in ("f", "F", "f*", "n"):
            path = []
        elif op == "Do" and operands and isinstance(operands[-1], bytes):
            ref = forms.get(operands[-1][1:].decode())
            body = table.get(ref, b"")
            if b"/Form" in body:
                m = re.search(rb"/Matrix\s*\[([^\]]*)\]", body)
                matrix = [float(v) for v in m.group(1).split()] if m else [1, 0, 0, 1, 0, 0]
                inner = deref(table, dict_value(body, b"Resources")) or resources
                run(table, stream_of(body), inner, multiply(matrix, ctm), strokes)
        operands = []


def main(path):
    data = open(path, "rb").read()
    table = objects(data)
    pages_root = [n for n, b in table.items() if re.search(rb"/Type\s*/Pages\b", b)]
    order = []

    def walk(n):
        body = table[n]
        if re.search(rb"/Type\s*/Pages\b", body):
            kids = re.search(rb"/Kids\s*\[([^\]]*)\]", body).group(1)
            for ref in re.findall(rb"(\d+)\s+\d+\s+R", kids):
                walk(int(ref))
        else:
            order.append(n)

    roots = [n for n in pages_root if not re.search(rb"/Parent\s", table[n])]
    for n in roots:
        walk(n)
    pages = []
    for n in order:
        body = table[n]
        box = re.search(rb"/MediaBox\s*\[([^\]]*)\]", body)
        if not box:
            parent = re.search(rb"/Parent\s+(\d+)", body)
            box = re.search(rb"/MediaBox\s*\[([^\]]*)\]", table[int(parent.group(1))])
        x0, y0, x1, y1 = (float(v) for v in box.group(1).split())
        resources = deref(table, dict_value(body, b"Resources"))
        contents = dict_value(body, b"Contents")
        refs = [int(r) for r in re.findall(rb"(\d+)\s+\d+\s+R", contents or b"")]
        strokes = []
        content = b"\n".join(stream_of(table[r]) for r in refs)
        run(table, content, resources, [1, 0, 0, 1, 0, 0], strokes)
        pages.append({"width_mm": (x1 - x0) * MM_PER_PT, "height_mm": (y1 - y0) * MM_PER_PT,
                      "strokes": strokes})
    json.dump({"pages": pages}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
