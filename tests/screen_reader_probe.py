#!/usr/bin/env python3
"""Reads the real reader through AT-SPI as a screen reader does and checks what it hears.

Run by screen_reader_test.sh inside a session bus of its own with DISPLAY set. It starts the accessibility
bus and the reader, then: the reading view's text against the book's text.tsv (read here, at run time), the
text after Right, the names of the buttons and the menu items, the Go To box after typing, the items of
Choose Article's tree and the keys of the on-screen keyboard. The accessible tree of the main window and
of each dialog is printed on the way. Every wait is bounded.
Usage: screen_reader_probe.py VELLORA BOOK_DIR WORK_DIR BUS_LAUNCHER
"""
import atexit
import os
import signal
import subprocess
import sys
import time

exe, book_dir, work, launcher = sys.argv[1:5]
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def finish():
    for p in children:
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all checks passed")
    sys.exit(0)


children = []


def kill_children():
    for p in children:
        if p.poll() is None:
            p.kill()


# However the probe ends (an error, the time limit), the reader and the bus go with it.
atexit.register(kill_children)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
bus = subprocess.Popen([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
children.append(bus)
time.sleep(0.5)

import pyatspi  # noqa: E402 (after the bus is up)
from gi.repository import GLib  # noqa: E402

# ---- the book, read at run time ------------------------------------------------------------------------
ONES = "אבגדהוזחט"
TENS = "יכלמנסעפצ"
HUNDREDS = "קרשת"


def hebrew_number(n):
    out = ""
    while n >= 400:
        out += "ת"
        n -= 400
    if n >= 100:
        out += HUNDREDS[n // 100 - 1]
        n %= 100
    if n == 15:
        return out + "טו"
    if n == 16:
        return out + "טז"
    if n >= 10:
        out += TENS[n // 10 - 1]
        n %= 10
    if n:
        out += ONES[n - 1]
    return out


verses = {}
books = {}
text_tsv = os.path.join(book_dir, "text.tsv")
have_book = os.path.exists(text_tsv)
if have_book:
    with open(text_tsv, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            verses.setdefault((int(cols[0]), int(cols[1])), []).append((int(cols[2]), cols[3]))
    with open(os.path.join(book_dir, "books.tsv"), encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            books[int(cols[0])] = cols[1]
else:
    print("note: no text.tsv in %s: the text is not compared with the book" % book_dir)


# The portions' headings and the aliyot's names, each a line of its own before its verse, as the page shows
# them: (book, chapter, verse) -> lines.
divisions = {}
ALIYOT = ["ראשון", "שני", "שלישי", "רביעי", "חמישי", "שישי", "שביעי", "מפטיר"]
portions_tsv = os.path.join(book_dir, "portions.tsv")
if os.path.exists(portions_tsv):
    with open(portions_tsv, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            book = int(cols[3])
            starts = [tuple(int(x) for x in r.split("-")[0].split(":")) if r else None for r in cols[4:12]]
            divisions.setdefault((book,) + starts[0], []).append("פרשת " + cols[1])
            for k in range(1, 8):
                if starts[k] is None or (k == 7 and starts[7] == starts[6]):
                    continue   # no maftir, or one that begins with the seventh aliyah (named as the seventh)
                divisions.setdefault((book,) + starts[k], []).append(ALIYOT[k])


def chapter_text(book, chapter):
    lines = []
    for v, t in verses[(book, chapter)]:
        lines += divisions.get((book, chapter, v), [])
        lines.append(hebrew_number(v) + " " + t)
    return "\n".join(lines)


# ---- reading through AT-SPI ----------------------------------------------------------------------------
events = []


def on_event(e):
    try:
        events.append((e.type, e.source.name if e.source else "", e.detail1, str(e.any_data)))
    except Exception:  # an object that went away meanwhile
        events.append((e.type, "", 0, ""))


pyatspi.Registry.registerEventListener(on_event, "object:text-changed:insert", "object:text-caret-moved",
                                       "object:property-change:accessible-name", "object:children-changed")


def pump(seconds):
    end = time.time() + seconds
    ctx = GLib.MainContext.default()
    while time.time() < end:
        while ctx.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.1)
        try:
            found = what()
        except Exception:
            found = None
        if found:
            return found
    return None


def walk(obj, depth=0, limit=12):
    if obj is None or depth > limit:
        return
    yield obj, depth
    try:
        n = obj.childCount
    except Exception:
        return
    for i in range(n):
        try:
            c = obj.getChildAtIndex(i)
        except Exception:
            c = None
        yield from walk(c, depth + 1, limit)


def find(obj, role, name=None):
    for o, _ in walk(obj):
        try:
            if o.getRole() == role and (name is None or o.name == name):
                return o
        except Exception:
            pass
    return None


def find_all(obj, role):
    out = []
    for o, _ in walk(obj):
        try:
            if o.getRole() == role:
                out.append(o)
        except Exception:
            pass
    return out


def states(o):
    s = o.getState()
    names = []
    for st, label in ((pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_SELECTED, "selected"),
                      (pyatspi.STATE_EXPANDED, "expanded"), (pyatspi.STATE_COLLAPSED, "collapsed"),
                      (pyatspi.STATE_CHECKED, "checked"), (pyatspi.STATE_EDITABLE, "editable")):
        if s.contains(st):
            names.append(label)
    return names


def describe(o):
    extra = ""
    try:
        t = o.queryText()
        s = t.getText(0, -1)
        extra = " text=%r caret=%d" % (s[:60] + ("..." if len(s) > 60 else ""), t.caretOffset)
    except Exception:
        pass
    try:
        a = o.queryAction()
        keys = [k for k in (a.getKeyBinding(i) for i in range(a.nActions)) if k]
        if keys:
            extra += " key=%s" % ",".join(keys)
    except Exception:
        pass
    st = states(o)
    return "%s %r%s%s" % (o.getRoleName(), o.name, (" [" + ",".join(st) + "]") if st else "", extra)


def print_tree(title, root, max_items=12):
    """Roles and names, with states, text and keys; long runs of list and tree items are cut short."""
    print("---- accessible tree: %s" % title)

    def show(o, depth):
        try:
            print("%s%s" % ("  " * depth, describe(o)))
            n = o.childCount
        except Exception:
            return
        items = 0
        for i in range(n):
            try:
                c = o.getChildAtIndex(i)
                role = c.getRoleName() if c is not None else ""
            except Exception:
                continue
            if role in ("tree item", "table cell", "list item"):
                items += 1
                if items > max_items:
                    if items == max_items + 1:
                        print("%s... (%d items in all)" % ("  " * (depth + 1), sum(
                            1 for k in range(n) if o.getChildAtIndex(k).getRoleName() == role)))
                    continue
            show(c, depth + 1)

    show(root, 0)
    print("----", flush=True)


def press(obj):
    if obj is None:
        check(False, "found something to press")
        return False
    a = obj.queryAction()
    for i in range(a.nActions):
        if a.getName(i) in ("press", "Press", "click", "showMenu", "ShowMenu"):
            a.doAction(i)
            return True
    if a.nActions:
        a.doAction(0)
        return True
    return False


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    pump(0.2)


def the_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        for k in range(app.childCount):
            w = app.getChildAtIndex(k)
            if w is not None and w.name.endswith("Vellora"):
                return app
    return None


def window_named(app, name):
    for k in range(app.childCount):
        w = app.getChildAtIndex(k)
        if w is not None and w.name == name and w.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME,
                                                                 pyatspi.ROLE_ALERT, pyatspi.ROLE_WINDOW):
            return w
    return None


def close_dialog(app, name):
    dialog = window_named(app, name)
    if dialog is None:
        return
    cancel = find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel") or find(dialog, pyatspi.ROLE_PUSH_BUTTON, "OK")
    if cancel is not None:
        press(cancel)
    wait_for(lambda: window_named(app, name) is None, 10)


# ---- the reader --------------------------------------------------------------------------------------
run = os.path.join(work, "run")
os.makedirs(run, mode=0o700, exist_ok=True)
registry = os.path.join(work, "registry.reg")
with open(registry, "w", encoding="utf-8") as f:
    f.write("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n"
            "\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000014\n\"Lesson\"=dword:00000001\n")
env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", VELLORA_REGISTRY=registry,
           XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work)
reader = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "reader.log"), "w"))
children.append(reader)

app = wait_for(the_app, 30)
if not check(app is not None, "the reader shows on the accessibility bus"):
    print(open(os.path.join(work, "reader.log")).read())
    finish()
# The title names the chapter and the portion of the top line.
frame = wait_for(lambda: window_named(app, "בראשית א – בראשית – Vellora") or window_named(app, "Vellora"), 10)
check(frame is not None and frame.getRole() == pyatspi.ROLE_FRAME, "the main window is a frame named by the chapter")
print_tree("main window", frame)

# The reading view: a document named by the chapter, whose text is the chapter in reading order, pointed.
doc = find(frame, pyatspi.ROLE_DOCUMENT_FRAME)
check(doc is not None, "the reading view is a document")
if doc is None:
    finish()
genesis = books.get(1, "")
if have_book:
    check(doc.name == genesis + " א", "the document is named %r (is %r)" % (genesis + " א", doc.name))
text = doc.queryText().getText(0, -1)
first_line = next((l for l in text.split("\n") if not l.startswith("פרשת ")), "")
print("first verse's line: %s" % first_line)
if have_book:
    check(first_line == "א " + verses[(1, 1)][0][1], "Genesis 1:1 is the first verse's line, pointed and in reading order")
    check(text == chapter_text(1, 1), "the text is Genesis 1, one verse a line after its number")
check(doc.queryText().caretOffset == 0, "the caret stands at the top of the chapter")

# Right: the next chapter, told as a change of text and caret.
events.clear()
key(0xFF53)   # Right
moved = wait_for(lambda: doc.name != (genesis + " א") and doc.name, 10)
if have_book:
    check(doc.name == genesis + " ב", "after Right the document is named %r (is %r)" % (genesis + " ב", doc.name))
    check(doc.queryText().getText(0, -1) == chapter_text(1, 2), "after Right the text is Genesis 2")
wait_for(lambda: any(e[0].startswith("object:text-changed:insert") for e in events), 5)
check(any(e[0].startswith("object:text-changed:insert") for e in events), "the new text is announced (text-changed)")
check(any(e[0] == "object:text-caret-moved" for e in events), "the new place is announced (text-caret-moved)")

# The points hidden on the page stay in the text a screen reader reads.
hide = find(frame, pyatspi.ROLE_MENU_ITEM, "Hide Points")
if hide is not None:
    press(hide)
    hidden = wait_for(lambda: "checked" in states(find(frame, pyatspi.ROLE_MENU_ITEM, "Hide Points")), 10)
    check(hidden, "Hide Points is checked")
    if have_book:
        check(doc.queryText().getText(0, -1) == chapter_text(1, 2), "with the points hidden the text keeps them")
    press(find(frame, pyatspi.ROLE_MENU_ITEM, "Hide Points"))
    wait_for(lambda: "checked" not in states(find(frame, pyatspi.ROLE_MENU_ITEM, "Hide Points")), 10)

# The command bar's buttons by their words; menu items without the key text, the key as their binding.
names = [b.name for b in find_all(frame, pyatspi.ROLE_PUSH_BUTTON)]
for expected in ("Previous Chapter", "Choose Chapter", "Next Chapter", "Choose Font", "Search", "Search Again", "Close"):
    check(expected in names, "a button is named %r" % expected)
check(all(names), "no button is without a name (%r)" % names)
items = find_all(frame, pyatspi.ROLE_MENU_ITEM)
check(len(items) >= 15, "the menu items are there (%d)" % len(items))
check(all("\t" not in i.name and "&" not in i.name for i in items), "no menu item name holds a tab or an ampersand")
about = find(frame, pyatspi.ROLE_MENU_ITEM, "About")
check(about is not None and about.queryAction().getKeyBinding(0) == "F1", "About's key F1 is its key binding")
search_again = find(frame, pyatspi.ROLE_MENU_ITEM, "Search Again")
check(search_again is not None and search_again.queryAction().getKeyBinding(0) == "F3", "Search Again's key is F3")

# Go To: its box is editable text that shows what was typed; OK goes there and says so.
press(find(frame, pyatspi.ROLE_MENU_ITEM, "Go To..."))
goto = wait_for(lambda: window_named(app, "Go To"), 10)
if check(goto is not None, "Go To opens as a dialog"):
    box = wait_for(lambda: find(goto, pyatspi.ROLE_TEXT), 5)
    check(box is not None and box.name.startswith("Book, chapter and verse"), "the Go To box is named by its label")
    if have_book:
        check(box.queryText().getText(0, -1) == genesis + " ב", "the Go To box starts with the chapter")
    key(0x0035)   # 5
    typed = wait_for(lambda: box.queryText().getText(0, -1) == "5", 5)
    check(typed, "the Go To box's text after typing 5 is %r" % box.queryText().getText(0, -1))
    check(box.queryText().caretOffset == 1, "the caret stands after the 5")
    print_tree("Go To", goto)
    events.clear()
    key(0xFF0D)   # Return
    wait_for(lambda: window_named(app, "Go To") is None, 10)
    if have_book:
        check(wait_for(lambda: doc.name == genesis + " ה", 10), "Go To 5 shows %r (is %r)" % (genesis + " ה", doc.name))
        check(doc.queryText().getText(0, -1) == chapter_text(1, 5), "after Go To the text is Genesis 5")
    wait_for(lambda: any(e[0].startswith("object:text-changed:insert") for e in events), 5)
    check(any(e[0].startswith("object:text-changed:insert") for e in events), "Go To announces the new text")

# A message box is an alert with its text.
press(find(frame, pyatspi.ROLE_MENU_ITEM, "Go To..."))
goto = wait_for(lambda: window_named(app, "Go To"), 10)
if goto is not None:
    wait_for(lambda: find(goto, pyatspi.ROLE_TEXT), 5)
    for k in (0x0039, 0x0039, 0x0039):   # 999: no such chapter
        key(k)
    key(0xFF0D)
    alert = wait_for(lambda: next((w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                                    if w is not None and w.getRole() == pyatspi.ROLE_ALERT), None), 10)
    if check(alert is not None, "a message box is an alert"):
        print_tree("message box", alert)
        label = find(alert, pyatspi.ROLE_LABEL)
        check(alert.name == "Go To" and label is not None and label.name, "the alert has its caption and its text")
        ok = find(alert, pyatspi.ROLE_PUSH_BUTTON)
        if ok is not None:
            press(ok)
        wait_for(lambda: not any(w is not None and w.getRole() == pyatspi.ROLE_ALERT
                                 for w in (app.getChildAtIndex(i) for i in range(app.childCount))), 10)
    close_dialog(app, "Go To")

# Choose Article: a tree of the book's sections and chapters. (The toolkit's bridge gives a tree's items the
# role of table cells, as it does for its own tree views.)
def tree_items(root):
    return find_all(root, pyatspi.ROLE_TREE_ITEM) + find_all(root, pyatspi.ROLE_TABLE_CELL)


press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Choose Chapter"))
chooser = wait_for(lambda: window_named(app, "Choose Chapter"), 10)
if check(chooser is not None, "Choose Chapter opens as a dialog"):
    tree = wait_for(lambda: find(chooser, pyatspi.ROLE_TREE), 5)
    check(tree is not None, "Choose Chapter's outline is a tree")
    items = tree_items(chooser)
    item_names = [i.name for i in items]
    check(len(items) >= 5, "the tree has its items (%d)" % len(items))
    if have_book:
        for b in sorted(books):
            check(books[b] in item_names, "the tree has the book %s" % books[b])
    selected = [i for i in items if "selected" in states(i)]
    check(len(selected) == 1 and selected[0].name.endswith(" ה"), "the current chapter's item is the selected one (%r)"
          % [i.name for i in selected])
    print_tree("Choose Chapter", chooser)
    # A collapsed book opens when pressed: it shows as expanded, with its chapters' groups under it.
    if have_book:
        second = next((i for i in items if i.name == books[2]), None)
        check(second is not None and "collapsed" in states(second), "a book not opened shows as collapsed")
        if second is not None:
            events.clear()
            press(second)
            opened = wait_for(lambda: "expanded" in states(next(i for i in tree_items(chooser) if i.name == books[2])), 10)
            check(opened, "pressed, it shows as expanded")
            check(len(tree_items(chooser)) > len(items), "and its items are there")
            check(wait_for(lambda: any(e[0].startswith("object:children-changed") and e[1] == "Contents"
                                       for e in events), 5), "the tree tells that its items changed (children-changed): %r" % events[:2])
    close_dialog(app, "Choose Chapter")

# Search: the box and the on-screen keyboard's keys, named by their letters; a key types its letter.
press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Search"))
search = wait_for(lambda: next((w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                                if w is not None and w.getRole() == pyatspi.ROLE_DIALOG and find(w, pyatspi.ROLE_TEXT)), None), 10)
if check(search is not None, "Search opens as a dialog"):
    keys = [b.name for b in find_all(search, pyatspi.ROLE_PUSH_BUTTON)]
    letters = [chr(c) for c in range(0x05D0, 0x05EB)]
    check(all(l in keys for l in letters), "every letter has its key")
    fourth = ["Erase", "Maqaf", "Any letter", "Any letters"]
    check(all(n in keys for n in fourth), "the fourth row's keys are named by what they do: %r" % keys[-6:])
    box = find(search, pyatspi.ROLE_TEXT)
    check(box.name == "Search", "the search box is named by its label")
    events.clear()
    press(find(search, pyatspi.ROLE_PUSH_BUTTON, "ב"))
    press(find(search, pyatspi.ROLE_PUSH_BUTTON, "א"))
    typed = wait_for(lambda: box.queryText().getText(0, -1) == "בא", 5)
    check(typed, "two keys type their letters in reading order: %r" % box.queryText().getText(0, -1))
    print_tree("Search", search)
    # OK finds the pattern: the caret moves to the match, and says so.
    events.clear()
    press(find(search, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    check(wait_for(lambda: any(e[0] == "object:text-caret-moved" for e in events), 10), "the search jump is announced")
    wait_for(lambda: window_named(app, search.name) is None or not find(search, pyatspi.ROLE_TEXT), 5)
    reading = doc.queryText()
    at = reading.caretOffset
    letters = "".join(c for c in reading.getText(at, at + 12) if not "\u0591" <= c <= "\u05C7")
    check(letters.startswith("בא"), "the caret stands at the match: %r" % reading.getText(at, at + 12))
    close_dialog(app, search.name)

# Find All from the Search dialog: the list is named by its counts, its rows by their book or portion and
# counts, or by reference and verse; the chosen row has the focus once Tab takes it to the rows, and Down
# moves it.
press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Search"))
search = wait_for(lambda: next((w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                                if w is not None and w.getRole() == pyatspi.ROLE_DIALOG and find(w, pyatspi.ROLE_TEXT)), None), 10)
if check(search is not None, "Search opens again"):
    box = find(search, pyatspi.ROLE_TEXT)
    for _ in range(4):
        press(find(search, pyatspi.ROLE_PUSH_BUTTON, "Erase"))
    for letter in "משה":
        press(find(search, pyatspi.ROLE_PUSH_BUTTON, letter))
    wait_for(lambda: box.queryText().getText(0, -1) == "משה", 5)
    press(find(search, pyatspi.ROLE_PUSH_BUTTON, "Find All"))
    hits = wait_for(lambda: next((l for l in find_all(frame, pyatspi.ROLE_LIST) if "verses" in l.name), None), 10)
    if check(hits is not None, "Find All's list is a list named by its counts"):
        check(hits.name.endswith("matches"), "its name is the counts: %r" % hits.name)
        rows = find_all(hits, pyatspi.ROLE_LIST_ITEM)
        check(len(rows) > 3 and ": " in rows[0].name and "verses" in rows[0].name,
              "its first row is a book with its counts: %r" % (rows[0].name if rows else None))
        pane_box = find(frame, pyatspi.ROLE_TEXT, "Find All")
        check(pane_box is not None, "the pane's box is named Find All")
        key(0xFF09)   # Tab: from the box to the rows
        focused = wait_for(lambda: next((r for r in find_all(hits, pyatspi.ROLE_LIST_ITEM) if "focused" in states(r)), None), 5)
        check(focused is not None and "selected" in states(focused), "the chosen row has the focus and is selected")
        first_name = focused.name if focused else ""
        key(0xFF54)   # Down
        moved = wait_for(lambda: next((r for r in find_all(hits, pyatspi.ROLE_LIST_ITEM)
                                       if "focused" in states(r) and r.name != first_name), None), 5)
        check(moved is not None, "Down moves the focus to the next verse: %r" % (moved.name if moved else None))
        print_tree("Find All list", hits, 8)
        key(0xFF1B)   # Escape: back to the text
        key(0xFF1B)   # and the list closes
        wait_for(lambda: not any("verses" in l.name for l in find_all(frame, pyatspi.ROLE_LIST)), 5)

# A chapter where a portion begins and aliyot begin: their names are lines of their own in the text.
press(find(frame, pyatspi.ROLE_MENU_ITEM, "Go To..."))
goto = wait_for(lambda: window_named(app, "Go To"), 10)
if goto is not None:
    wait_for(lambda: find(goto, pyatspi.ROLE_TEXT), 5)
    key(0x0031)   # 12: Genesis 12, where Lech Lecha begins
    key(0x0032)
    key(0xFF0D)
    wait_for(lambda: window_named(app, "Go To") is None, 10)
    if have_book:
        check(wait_for(lambda: doc.name == genesis + " יב", 10), "Go To 12 shows Genesis 12 (is %r)" % doc.name)
        twelve = doc.queryText().getText(0, -1)
        print("---- Genesis 12's text, each line cut at 40 characters:")
        print("\n".join(l[:40] for l in twelve.split("\n")))
        print("----", flush=True)
        check(twelve == chapter_text(1, 12), "Genesis 12's text has its heading and aliyah names on lines of their own")

# Choose Font and About, for their trees.
press(find(frame, pyatspi.ROLE_MENU_ITEM, "Font"))
font = wait_for(lambda: window_named(app, "Choose Font"), 10)
if check(font is not None, "Choose Font opens as a dialog"):
    lists = find_all(font, pyatspi.ROLE_LIST)
    check([l.name for l in lists] == ["Font", "Size"], "its lists are named Font and Size (%r)" % [l.name for l in lists])
    check(any("selected" in states(i) for i in find_all(lists[0], pyatspi.ROLE_LIST_ITEM)) if lists else False,
          "the font list shows its selected item")
    print_tree("Choose Font", font)
    close_dialog(app, "Choose Font")
press(find(frame, pyatspi.ROLE_MENU_ITEM, "About"))
about_box = wait_for(lambda: next((w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                                   if w is not None and w.getRole() == pyatspi.ROLE_DIALOG), None), 10)
if check(about_box is not None, "About opens as a dialog"):
    print_tree("About", about_box)
    close_dialog(app, about_box.name)

# The registry restarts (a desktop's session does this when it recovers): a screen reader started after
# that, a new client of the new registry, still finds the reader on the desktop.
def registry_pid():
    from gi.repository import Gio
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    a11y = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    return a11y.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetConnectionUnixProcessID", GLib.Variant("(s)", ("org.a11y.atspi.Registry",)),
                          GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]


NEW_CLIENT = """
import sys, time, pyatspi
end = time.time() + 10
while time.time() < end:
    desktop = pyatspi.Registry.getDesktop(0)
    names = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        for k in range(app.childCount if app is not None else 0):
            w = app.getChildAtIndex(k)
            if w is not None:
                names.append(w.name)
    if any(n.endswith("Vellora") for n in names):
        print("found")
        sys.exit(0)
    time.sleep(0.5)
print("not found among %r" % names)
sys.exit(1)
"""

try:
    old = registry_pid()
    os.kill(old, signal.SIGTERM)
    gone = wait_for(lambda: not os.path.exists("/proc/%d" % old) or open("/proc/%d/stat" % old).read().split()[2] == "Z", 5)
    check(gone, "the registry ended")
    client = subprocess.run([sys.executable, "-c", NEW_CLIENT], capture_output=True, text=True, timeout=30)
    pump(0.5)
    check(client.returncode == 0 and registry_pid() != old,
          "a screen reader started after the registry restarted finds the reader: " + client.stdout.strip())
except Exception as e:  # the bus or the registry could not be asked
    check(False, "the registry restart could be tried: %r" % e)
finish()
