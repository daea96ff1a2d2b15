#!/usr/bin/python3
"""Checks a database left by a killed program against the writes it had
acknowledged: prints one JSON object {integrity, lost, details}."""
import json
import sqlite3
import sys

db_path, acks_path = sys.argv[1], sys.argv[2]
acks = json.load(open(acks_path))
# A copy with its log, opened as the next start would open it; the
# program's own files stay as the kill left them.
import os, shutil, tempfile
work = tempfile.mkdtemp()
for suffix in ("", "-wal"):
    if os.path.exists(db_path + suffix):
        shutil.copy(db_path + suffix, os.path.join(work, "trelvik.db" + suffix))
con = sqlite3.connect(os.path.join(work, "trelvik.db"))
integrity = con.execute("PRAGMA integrity_check").fetchone()[0]
rows = {r[0]: r for r in con.execute("SELECT id, title, done, summaries FROM events")}

expect = {}  # id -> {v, deletable, deleted, done:set, summary:set}
def entry(i):
    return expect.setdefault(i, {"v": 0, "deletable": False, "deleted": False, "done": set(), "summary": set()})

for a in acks:
    op = a["op"]
    if op == "restore":
        for i in a["ids"]:
            entry(i)
        for i in a["deletable"]:
            entry(i)["deletable"] = True
    elif op == "create":
        entry(a["id"])["deletable"] = a["deletable"]
    elif op == "edit":
        e = entry(a["id"]); e["v"] = max(e["v"], a["v"])
    elif op == "delete":
        entry(a["id"])["deleted"] = True
    elif op == "done":
        entry(a["id"])["done"].add(a["date"])
    elif op == "summary":
        entry(a["id"])["summary"].add(a["date"])

lost = []
for i, e in expect.items():
    row = rows.get(i)
    if e["deleted"]:
        if row is not None:
            lost.append(f"{i}: deleted but still there")
        continue
    if row is None:
        if not e["deletable"]:
            lost.append(f"{i}: missing")
        continue
    title = row[1]
    v = int(title[1:]) if title.startswith("v") and title[1:].isdigit() else -1
    if v < e["v"]:
        lost.append(f"{i}: version {v} < acknowledged {e['v']}")
    done = set(json.loads(row[2] or "[]"))
    if not e["done"] <= done:
        lost.append(f"{i}: done marks {sorted(e['done'] - done)} missing")
    summaries = json.loads(row[3] or "{}")
    if not e["summary"] <= set(summaries):
        lost.append(f"{i}: summary of {sorted(e['summary'] - set(summaries))} missing")

shutil.rmtree(work)
print(json.dumps({"integrity": integrity, "lost": len(lost), "details": lost[:5], "checked": len(expect)}))
