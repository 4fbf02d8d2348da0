#!/usr/bin/python3
"""Writes the spreadsheets the import tests read. Run once by hand (needs python3-openpyxl
for buyers.xlsx); the files it writes are committed, and the tests need neither Python nor
openpyxl. With file names given, writes only those."""
import os
import sys
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
only = set(sys.argv[1:])


def wanted(file_name):
    return not only or file_name in only


long_wangwang = "长" * 50

if wanted("buyers.xlsx"):
    from openpyxl import Workbook

    # The first sheet: headers as operators write them (variants of the dialog's labels), the
    # cases of the rules of "录入", numbers where spreadsheets put them.
    book = Workbook()
    sheet = book.active
    sheet.title = "鱼苗"
    sheet.append(["旺旺", "微信", "信誉", "归属微信", "安全等级", "姓名", "性别", "年龄", "手机", "省", "市",
                  "区/县", "地址", "备注"])
    rows = [
        ["tb_a", "wx_a", "2钻", "微信一", 3, "张三", "男", 25, 13800000005, "广东省", "广州市", "番禺区",
         "岭南大道321号", "老客户"],                                            # row 2: stored
        ["tb_b", None, 7, None, 5, "李四", "女", 30, 13900000000, None, None, None, None, None],  # 3: stored
        [None, "wx_none", "1心", None, 1, "王五", None, None, None, None, None, None, None, None],  # 4: refused
        ["tb_a", "wx_again", None, None, None, None, None, None, None, None, None, None, None, None],  # 5: duplicate
        [long_wangwang, None, None, None, None, None, None, None, None, None, None, None, None, None],  # 6: cut
        ["tb_c", None, "9钻", None, None, None, None, None, None, None, None, None, None, None],  # 7: refused
        ["tb_d", "tb_b", None, None, None, None, None, None, None, None, None, None, None, None],  # 8: duplicate
        [None] * 14,                                                                              # 9: empty
        ["tb_e", None, None, "不存在的微信", None, None, None, None, None, None, None, None, None, None],  # 10
        ["tb_f", None, None, None, None, None, None, "abc", None, None, None, None, None, None],  # 11: refused
        ["tb_g", "wx_g", 15, None, 0, None, 1, 40.0, "021-5555", None, None, None, "第一行\n第二行", None],  # 12
    ]
    for row in rows:
        sheet.append(row)
    second = book.create_sheet("第二批")
    second.append(["旺旺名", "微信号"])
    second.append(["tb_x", "wx_x"])
    book.save(os.path.join(here, "buyers.xlsx"))

# A workbook whose cells hold inline strings and a phone number written as a power of ten,
# as some programs save them; written by hand, since openpyxl writes shared strings.
def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'

sheet_xml = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
    '<row r="1">' + inline("A1", "旺旺名") + inline("B1", "手机号") + inline("D1", "年龄") + '</row>'
    '<row r="2">' + inline("A2", "tb_inline") + '<c r="B2"><v>1.3800000005E10</v></c>'
    '<c r="D2"><v>33</v></c></row>'
    '<row r="4">' + '<c r="A4" t="inlineStr"><is><r><t>tb_</t></r><r><t>runs</t></r></is></c>'
    '<c r="B4" t="str"><v>13700000000</v></c></row>'
    '</sheetData></worksheet>')
parts = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>',
    "xl/workbook.xml":
        '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
        '<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '</Relationships>',
    "xl/worksheets/sheet1.xml": sheet_xml,
}
if wanted("inline.xlsx"):
    with zipfile.ZipFile(os.path.join(here, "inline.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode("utf-8"))

# CSV as spreadsheet programs on Chinese desktops save it: GB18030 with commas, quotes
# around a field with a comma and one with a line break.
csv_rows = ('旺旺名,微信号,姓名,详细地址,备注信息\r\n'
            'tb_gb,wx_gb,张三,"岭南大道321号,二楼","第一行\r\n第二行"\r\n'
            'tb_gb2,,"李""小""四",,\r\n')
if wanted("gb18030.csv"):
    with open(os.path.join(here, "gb18030.csv"), "wb") as f:
        f.write(csv_rows.encode("gb18030"))
# UTF-8 with a byte order mark, separated by tabs.
if wanted("utf8-bom.csv"):
    with open(os.path.join(here, "utf8-bom.csv"), "wb") as f:
        f.write(b"\xef\xbb\xbf" + "旺旺名\t微信号\t性别\ntb_u1\twx_u1\t女\ntb_u2\t\t男\n".encode("utf-8"))
# UTF-8 without one.
if wanted("utf8.csv"):
    with open(os.path.join(here, "utf8.csv"), "wb") as f:
        f.write("旺旺名,手机号\ntb_plain,13800000005\n".encode("utf-8"))

# Workbooks whose sheet unpacks far past what a part may (zip bombs of a few KB, bzip2 as
# the archive allows): 300 MB of blanks, once as the archive states it and once stating
# 1,000 bytes; and 272 MB of comments of 1 KB each, stating 1,000 bytes, so that only the
# count of bytes unpacked stops it.
def write_bomb(file_name, filler, stated=None):
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
             + filler + '</sheetData></worksheet>').encode("utf-8")
    path = os.path.join(here, file_name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            if name != "xl/worksheets/sheet1.xml":
                z.writestr(name, text.encode("utf-8"))
        z.writestr(zipfile.ZipInfo("xl/worksheets/sheet1.xml"), sheet, zipfile.ZIP_BZIP2)
    if stated is None:
        return
    with open(path, "rb") as f:
        archive = bytearray(f.read())
    name = b"xl/worksheets/sheet1.xml"
    # The uncompressed size stands at offset 22 of the local header and 24 of the central
    # directory's entry.
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = 0
        while True:
            at = archive.find(signature, at)
            if at < 0:
                break
            name_length = int.from_bytes(archive[at + (26 if signature == b"PK\x03\x04" else 28):][:2], "little")
            name_at = at + (30 if signature == b"PK\x03\x04" else 46)
            if archive[name_at:name_at + name_length] == name:
                archive[at + offset:at + offset + 4] = stated.to_bytes(4, "little")
            at += 4
    with open(path, "wb") as f:
        f.write(archive)


if wanted("bomb.xlsx") or wanted("bomb-stating-less.xlsx"):
    write_bomb("bomb.xlsx", " " * (300 * 1024 * 1024))
    write_bomb("bomb-stating-less.xlsx", " " * (300 * 1024 * 1024), stated=1000)
if wanted("bomb-of-small-pieces.xlsx"):
    write_bomb("bomb-of-small-pieces.xlsx", ("<!--" + "x" * 1017 + "-->") * (272 * 1024), stated=1000)
