#!/usr/bin/env python3
"""Imports hostile and large spreadsheets of at most 10 MB through quorvane-admin, each into
a fresh embedded database, and prints each import's peak memory (maximum resident set
size, from /usr/bin/time -v), wall-clock time, exit code and first line of output.

    python3 bench/hostile_imports.py build [--keep DIR]

The goal: no file of at most 10 MB makes an import use more than 200 MB or run longer
than 10 s.
"""
import argparse
import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
HEADERS = ["旺旺名", "微信号", "信誉等级", "归属微信", "安全等级", "姓名", "性别", "年龄", "手机号",
           "省", "市", "区", "详细地址", "备注信息"]
MB = 1024 * 1024

PARTS = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
        'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
        'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>',
    "_rels/.rels":
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
        f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
        '<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
        f'Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
}
SHEET = "xl/worksheets/sheet1.xml"
STRINGS = "xl/sharedStrings.xml"


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def header_row():
    return '<row r="1">' + "".join(inline(f"{chr(65 + i)}1", h) for i, h in enumerate(HEADERS)) + "</row>"


def sheet_start(doctype=""):
    return f'<?xml version="1.0" encoding="UTF-8"?>{doctype}<worksheet xmlns="{MAIN}"><sheetData>' + header_row()


SHEET_END = "</sheetData></worksheet>"


def write_xlsx(path, parts, method=zipfile.ZIP_DEFLATED, zip64=False):
    """parts: name -> str, or name -> iterable of str pieces (streamed)."""
    with zipfile.ZipFile(path, "w", method) as z:
        for name, text in {**PARTS, **parts}.items():
            if isinstance(text, str):
                z.writestr(name, text.encode("utf-8"))
                continue
            info = zipfile.ZipInfo(name)
            info.compress_type = method
            with z.open(info, "w", force_zip64=zip64) as f:
                for piece in text:
                    f.write(piece.encode("utf-8"))


def state_small_size(path, name):
    """Makes the archive state 1,000 unpacked bytes for the part named, in the local header
    and the central directory (of an archive without zip64 records)."""
    with open(path, "rb") as f:
        archive = bytearray(f.read())
    raw = name.encode()
    for signature, size_at, name_len_at, name_at in ((b"PK\x03\x04", 22, 26, 30), (b"PK\x01\x02", 24, 28, 46)):
        at = 0
        while (at := archive.find(signature, at)) >= 0:
            length = int.from_bytes(archive[at + name_len_at:at + name_len_at + 2], "little")
            if archive[at + name_at:at + name_at + length] == raw:
                archive[at + size_at:at + size_at + 4] = (1000).to_bytes(4, "little")
            at += 4
    with open(path, "wb") as f:
        f.write(archive)


def repeated(piece, total):
    chunk = piece * max(1, (MB // len(piece)))
    written = 0
    while written < total:
        yield chunk
        written += len(chunk)


def streamed(first, middle, last):
    return itertools.chain([first], middle, [last])


def honest_rows(start, count, rnd):
    for r in range(start, start + count):
        yield ('<row r="%d">' % r + "".join(
            inline(f"{chr(65 + c)}{r}", t) for c, t in enumerate(honest_values(r, rnd)) if t) + "</row>")


def honest_values(i, rnd):
    address = "".join(rnd.choices("岭南大道号楼室东西南北中路街巷一二三四五六七八九十", k=150))
    remark = "".join(rnd.choices("备注留言发货快递请勿放门口谢谢好评abcdefg0123456789", k=150))
    return [f"tb_{i}_{rnd.randrange(10**9)}", f"wx_{i}", "2钻", "", str(i % 6), f"张三{i}", "男" if i % 2 else "女",
            str(18 + i % 50), "138%08d" % i, "广东省", "广州市", "番禺区", address, remark]


def grow_xlsx_to(path, limit, make_parts):
    """Writes make_parts(n) with n rows, n grown until the file is just under limit bytes."""
    n = 1000
    while True:
        write_xlsx(path, make_parts(n))
        size = os.path.getsize(path)
        if size >= limit * 0.97:
            break
        n = int(n * min(4.0, limit * 0.985 / size))
    while os.path.getsize(path) > limit:
        n = int(n * 0.98)
        write_xlsx(path, make_parts(n))


def make_files(d):
    rnd = random.Random(36)
    files = []

    def add(name):
        files.append(os.path.join(d, name))
        return files[-1]

    write_xlsx(add("row-2147483647.xlsx"),
               {SHEET: sheet_start() + '<row r="2147483647">' + inline("A2147483647", "x") + "</row>" + SHEET_END})
    write_xlsx(add("cell-FXSHRXW2.xlsx"), {SHEET: sheet_start() + '<row r="2">' + inline("FXSHRXW2", "x") +
                                             "</row>" + SHEET_END})
    write_xlsx(add("xfd-20000-rows.xlsx"), {SHEET: sheet_start() + "".join(
        f'<row r="{r}">' + inline(f"A{r}", f"tb_{r}") + inline(f"XFD{r}", "x") + "</row>"
        for r in range(2, 20002)) + SHEET_END})
    write_xlsx(add("entities.xlsx"), {SHEET: sheet_start(
        '<!DOCTYPE worksheet [<!ENTITY e "' + "a" * 4000 + '">]>') + '<row r="2">' + inline("A2", "&e;" * 300000) +
        "</row>" + SHEET_END})
    # Parts that unpack to 3 GB stating it, and to 2,000 MB stating 1,000 bytes (of blanks,
    # of many small comments, of shared strings).
    write_xlsx(add("bomb-3gb-stated.xlsx"), {SHEET: streamed(sheet_start(), repeated(" ", 3 * 1024 * MB), SHEET_END)},
               zip64=True)
    write_xlsx(add("bomb-2000mb-blanks-stating-1000.xlsx"),
               {SHEET: streamed(sheet_start(), repeated(" ", 2000 * MB), SHEET_END)})
    state_small_size(files[-1], SHEET)
    write_xlsx(add("bomb-2000mb-comments-stating-1000.xlsx"),
               {SHEET: streamed(sheet_start(), repeated("<!--x-->", 2000 * MB), SHEET_END)})
    state_small_size(files[-1], SHEET)
    write_xlsx(add("bomb-comments-250mb-strings-2000mb-sheet.xlsx"), {
        STRINGS: streamed(f'<?xml version="1.0"?><sst xmlns="{MAIN}">', repeated("<!--x-->", 250 * MB), "</sst>"),
        SHEET: streamed(sheet_start(), repeated("<!--x-->", 2000 * MB), SHEET_END)})
    state_small_size(files[-1], STRINGS)
    state_small_size(files[-1], SHEET)
    write_xlsx(add("bomb-2000mb-shared-strings-stating-1000.xlsx"), {
        STRINGS: streamed(f'<?xml version="1.0"?><sst xmlns="{MAIN}">', repeated("<si><t>a</t></si>", 2000 * MB),
                          "</sst>")})
    state_small_size(files[-1], STRINGS)
    # Shared strings that multiply: a 1 MB string named by every cell of rows as wide as
    # a sheet; ten million tiny strings.
    big = f'<?xml version="1.0"?><sst xmlns="{MAIN}"><si><t>{"旺" * MB}</t></si></sst>'
    write_xlsx(add("shared-string-x-16384-columns.xlsx"), {STRINGS: big, SHEET: sheet_start() + "".join(
        f'<row r="{r}">' + "".join(f'<c t="s"><v>0</v></c>' for _ in range(16384)) + "</row>"
        for r in range(2, 12)) + SHEET_END})
    write_xlsx(add("shared-strings-10-million.xlsx"), {
        STRINGS: streamed(f'<?xml version="1.0"?><sst xmlns="{MAIN}">', repeated("<si><t>a</t></si>", 120 * MB),
                          "</sst>"), SHEET: sheet_start() + '<row r="2"><c r="A2" t="s"><v>0</v></c></row>' + SHEET_END})
    # 10 MB files.
    with open(add("honest-10mb.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(",".join(HEADERS) + "\r\n")
        i = 2
        while f.tell() < 10 * MB - 2000:
            f.write(",".join(honest_values(i, rnd)) + "\r\n")
            i += 1
    with open(add("one-field-10mb.csv"), "w", encoding="utf-8") as f:
        f.write(",".join(HEADERS) + '\ntb_1,"' + "x" * (10 * MB - 200) + '"\n')
    # As many rows as the reading may hold, each short: all of them are stored.
    with open(add("short-rows-210000.csv"), "w", encoding="utf-8") as f:
        f.write("旺旺名,微信号\n" + "".join(f"tb_{i},wx_{i}\n" for i in range(210000)))
    grow_xlsx_to(add("honest-10mb.xlsx"), 10 * MB, lambda n: {
        SHEET: [sheet_start()] + list(honest_rows(2, n, random.Random(n))) + [SHEET_END]})
    grow_xlsx_to(add("tiny-cells-10mb.xlsx"), 10 * MB, lambda n: {
        SHEET: [sheet_start()] + [f'<row r="{r}">' + "".join(
            f'<c r="{chr(65 + c)}{r}"><v>{(r * 7 + c) % 10}</v></c>' for c in range(14)) + "</row>"
            for r in range(2, 2 + n)] + [SHEET_END]})
    return files


def run(admin, fresh, path, d):
    db = os.path.join(d, "import.db")
    shutil.copy(fresh, db)
    p = subprocess.run(["/usr/bin/time", "-v", admin, "import-buyers", "fresh", path, "--catalog", db],
                       capture_output=True, text=True)
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1))
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): ([\d:.]+)", p.stderr).group(1)
    seconds = sum(float(x) * 60 ** i for i, x in enumerate(reversed(wall.split(":"))))
    said = (p.stdout.strip() or p.stderr.strip()).splitlines()
    return rss / 1024, seconds, p.returncode, said[0] if said else ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--keep", help="write the files into this folder and keep them")
    args = parser.parse_args()
    admin = os.path.join(args.build, "admin", "quorvane-admin")
    d = args.keep or tempfile.mkdtemp(prefix="hostile-imports-")
    os.makedirs(d, exist_ok=True)
    fresh = os.path.join(d, "fresh.db")
    if os.path.exists(fresh):
        os.remove(fresh)
    subprocess.run([os.path.join(args.build, "bench", "generate_account"), "--catalog", fresh, "--account", "fresh",
                    "--buyers", "0", "--tasks", "0", "--shops", "0", "--items", "0", "--keywords", "0", "--weixin",
                    "0", "--phrases", "0", "--groups", "0"], check=True, capture_output=True)
    worst_rss = worst_time = 0.0
    print(f"{'file':42} {'bytes':>10} {'max RSS MB':>10} {'seconds':>8} exit  output")
    for path in make_files(d):
        size = os.path.getsize(path)
        assert size <= 10 * MB, path
        rss, seconds, code, said = run(admin, fresh, path, d)
        worst_rss, worst_time = max(worst_rss, rss), max(worst_time, seconds)
        print(f"{os.path.basename(path):42} {size:>10} {rss:>10.1f} {seconds:>8.2f} {code:>4}  {said[:90]}", flush=True)
    print(f"worst: {worst_rss:.1f} MB, {worst_time:.2f} s (goal: 200 MB, 10 s)")
    if not args.keep:
        shutil.rmtree(d)
    return 0 if worst_rss <= 200 and worst_time <= 10 else 1


if __name__ == "__main__":
    sys.exit(main())
