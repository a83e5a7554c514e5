#!/usr/bin/env python3
"""Writes the i18n tests' stored forms: a setup form whose translation
component carries two languages, and its variants that must read to the same
lists (owner entry stored last, headers in capitals, the texts in the code
pages of their character sets, tab-separated data).

    python3 tests/data/i18n/make_forms.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
D = "\x01"
OWNER = "TTrSetupForm"

DIALOGS = [("Warning", "Warning"), ("Error", "Error"), ("Information", "Information"),
           ("Confirm", "Confirm"), ("Yes", "&Yes"), ("No", "&No"), ("OK", "OK"),
           ("Cancel", "Cancel"), ("Abort", "&Abort"), ("Retry", "&Retry"),
           ("Ignore", "&Ignore"), ("All", "&All"), ("No To All", "N&o to All"),
           ("Yes To All", "Yes to &All"), ("Help", "&Help")]


def entry(key, *texts):
    return key + D + "".join(t + D for t in texts)


def blocks(owner_last=False, charset1="ANSI_CHARSET"):
    captions = [entry(OWNER, "Contour-section setup", "Настройка разреза"),
                entry("GroupBox1", "Box margins (pixels)", "Поля рамки (пиксели)"),
                entry("Label2", "Résumé", "Сводка"),
                entry("PSLinesVisible", "", "")]
    if owner_last:
        captions = captions[1:] + captions[:1]
    return [
        ("stCaptions", captions),
        ("stHints", [entry(OWNER, "", ""),
                     # a hint of two lines: CR and LF stored as bytes 25 and 26
                     entry("PSLinesVisible", "Show lines\x19\x1aon the section", "Показать линии\x19\x1aна разрезе")]),
        ("stDisplayLabels", []),
        ("stFonts", [entry(OWNER, "Tahoma", "Tahoma")]),
        ("stMultiLines", []),
        ("stDlgsCaptions", [entry(k, t, "") for k, t in DIALOGS]),
        ("stStrings", []),
        ("stOtherStrings", [entry("PSExtMin.Text", "", ""), entry(OWNER + ".HelpFile", "", "")]),
        ("stLocales", []),
        ("stCollections", []),
        ("stCharSets", [entry(OWNER, charset1, "RUSSIAN_CHARSET"),
                        entry("GroupBox1", charset1, "RUSSIAN_CHARSET")]),
    ]


def payload(owner_last=False, capitals=False, delim=D):
    text = ""
    for header, entries in blocks(owner_last):
        text += (header.upper() if capitals else header) + "\r\n"
        for e in entries:
            text += e.replace(D, delim) + "\r\n"
    return text


def cp1251_twin():
    # Every language in the code page of its character set: language 1 is
    # ANSI_CHARSET (1252), language 2 RUSSIAN_CHARSET (1251); keys are ASCII.
    out = b""
    for line in payload().split("\r\n")[:-1]:
        fields = line.split(D)
        parts = [fields[0].encode("cp1251")]
        for i, f in enumerate(fields[1:], start=1):
            parts.append(f.encode("cp1252" if i == 1 else "cp1251"))
        out += D.encode().join(parts) + b"\r\n"
    return out


def hex_lines(data, indent):
    h = data.hex().upper()
    return "\n".join(indent + h[i:i + 64] for i in range(0, len(h), 64))


def form(data):
    return ("object TrSetupForm: TTrSetupForm\n"
            "  Caption = 'Contour-section setup'\n"
            "  object trLang1: TtrLang\n"
            "    NumOfLanguages = 2\n"
            "    LangDelim = 1\n"
            "    LangNames.Strings = (\n"
            "      'Language N1'\n"
            "      'Language N2')\n"
            "    Language = 'Language N1'\n"
            "    Left = 8\n"
            "    Top = 8\n"
            "    TranslationData = {\n" + hex_lines(data, "      ") + "}\n"
            "  end\n"
            "end\n")


def write(name, data):
    with open(os.path.join(HERE, name), "w", newline="\n") as f:
        f.write(form(data))
    with open(os.path.join(HERE, name.replace(".form", ".payload")), "wb") as f:
        f.write(data)


write("TrSetup.form", payload().encode("utf-8"))
write("TrSetupOwnerLast.form", payload(owner_last=True).encode("utf-8"))
write("TrSetupCapitals.form", payload(capitals=True).encode("utf-8"))
write("TrSetupCp1251.form", cp1251_twin())
write("TrSetupTabs.form", payload(delim="\t").encode("utf-8"))
