#!/usr/bin/env python3
"""Exports a pool of buyers with long texts through quorvane-admin, to CSV and to .xlsx, and
writes the exported rows again as a workbook that keeps every text among its shared
strings (as spreadsheet programs save them); imports each file into a fresh embedded
database and checks that the pool came back identically; prints each file's size and the
import's peak memory (maximum resident set size, from /usr/bin/time -v) and time.

    python3 bench/long_rows_round_trip.py build [--buyers 100000] [--address 100] [--remark 150]
"""
import argparse
import csv
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

COLUMNS = ("SortId, WangWang, WeiXin, AnQuan, XinYu, WeiXinId, XingMing, XingBie, ShouJi, NianLing, Sheng, Shi, Qu, "
           "XiangXi, BeiZhu")
ADDRESS = "岭南大道号楼室东西南北中路街巷一二三四五六七八九十花园小区单元广场大厦"
REMARK = "请放快递柜谢谢好评发货前联系老客户优先顺丰到付不要电话周末送货"


def fresh_database(build, path):
    subprocess.run([os.path.join(build, "bench", "generate_account"), "--catalog", path, "--account", "fresh",
                    "--buyers", "0", "--tasks", "0", "--shops", "0", "--items", "0", "--keywords", "0", "--weixin",
                    "0", "--phrases", "0", "--groups", "0"], check=True, capture_output=True)


def shared_strings_workbook(exported_csv, path):
    with open(exported_csv, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f))
    strings = {}
    sheet = []
    for r, row in enumerate(rows, 1):
        cells = "".join(f'<c r="{column_name(c)}{r}" t="s"><v>{strings.setdefault(text, len(strings))}</v></c>'
                        for c, text in enumerate(row) if text)
        sheet.append(f'<row r="{r}">{cells}</row>')
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    relationships = "http://schemas.openxmlformats.org/package/2006/relationships"
    document = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    parts = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                               'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>',
        "_rels/.rels": f'<?xml version="1.0"?><Relationships xmlns="{relationships}"><Relationship Id="rId1" '
                       f'Type="{document}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<?xml version="1.0"?><workbook xmlns="{main}" xmlns:r="{document}"><sheets>'
                           '<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": f'<?xml version="1.0"?><Relationships xmlns="{relationships}"><Relationship '
                                      f'Id="rId1" Type="{document}/worksheet" Target="worksheets/sheet1.xml"/>'
                                      '</Relationships>',
        "xl/sharedStrings.xml": f'<?xml version="1.0"?><sst xmlns="{main}">' +
                                "".join(f'<si><t xml:space="preserve">{escape(t)}</t></si>' for t in strings) +
                                "</sst>",
        "xl/worksheets/sheet1.xml": f'<?xml version="1.0"?><worksheet xmlns="{main}"><sheetData>' + "".join(sheet) +
                                    "</sheetData></worksheet>",
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode("utf-8"))


def column_name(column):
    name = ""
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        name = chr(65 + rest) + name
    return name


def pool(path):
    query = f"SELECT {COLUMNS} FROM YuTang WHERE SortId = 1 ORDER BY WangWang"
    with sqlite3.connect(path) as db:
        return db.execute(query).fetchall()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--buyers", type=int, default=100000)
    parser.add_argument("--address", type=int, default=100, help="characters of each address")
    parser.add_argument("--remark", type=int, default=150, help="characters of each remark")
    args = parser.parse_args()
    admin = os.path.join(args.build, "admin", "quorvane-admin")
    d = tempfile.mkdtemp(prefix="round-trip-")
    try:
        empty = os.path.join(d, "empty.db")
        fresh_database(args.build, empty)
        source = os.path.join(d, "source.db")
        shutil.copy(empty, source)
        rnd = random.Random(36)
        with sqlite3.connect(source) as db:
            db.executemany(f"INSERT INTO YuTang ({COLUMNS}) VALUES ({', '.join('?' * 15)})", [
                (1, f"tb_买家{i}", f"wx_{i}", i % 6, i % 16, -1, f"张三{i}", i % 2, "138%08d" % i, 18 + i % 50,
                 "广东省", "广州市", "番禺区", "".join(rnd.choices(ADDRESS, k=args.address)),
                 "".join(rnd.choices(REMARK, k=args.remark))) for i in range(args.buyers)])
        want = pool(source)
        same = True
        for kind in ("csv", "xlsx", "shared-strings xlsx"):
            sheet = os.path.join(d, f"pool.{kind.split()[-1]}")
            if kind.startswith("shared"):
                shared_strings_workbook(os.path.join(d, "pool.csv"), sheet)
            else:
                subprocess.run([admin, "export-buyers", "fresh", sheet, "--catalog", source], check=True,
                               capture_output=True)
            target = os.path.join(d, "target.db")
            shutil.copy(empty, target)
            p = subprocess.run(["/usr/bin/time", "-v", admin, "import-buyers", "fresh", sheet, "--catalog", target],
                               capture_output=True, text=True)
            rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1)) / 1024
            wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): ([\d:.]+)", p.stderr).group(1)
            seconds = sum(float(x) * 60 ** i for i, x in enumerate(reversed(wall.split(":"))))
            identical = p.returncode == 0 and pool(target) == want
            same = same and identical
            said = (p.stdout.strip() or p.stderr.strip()).splitlines()
            print(f"{kind:19} {os.path.getsize(sheet):>11} bytes  {rss:7.1f} MB  {seconds:6.2f} s  "
                  f"{'identical' if identical else 'DIFFERENT'}  {said[0] if said else ''}", flush=True)
        return 0 if same else 1
    finally:
        shutil.rmtree(d)


if __name__ == "__main__":
    sys.exit(main())
