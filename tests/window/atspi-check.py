#!/usr/bin/python3
"""What a screen reader learns of the running window, through the desktop's AT-SPI bus.

    atspi-check.py

Run by tests/with-atspi.sh, beside the program it started. Finds the program on the bus and
checks every control's name, the note buttons' check box role and their checked state before
and after a screen reader presses one, and the staff's melody as text.
"""

import sys
import time

import pyatspi

FIXED_TEXT = {
    "Command1": ("初期画面", "旋律を消して、最初の画面に戻します"),
    "Command2": ("2小節再生", "1小節目と2小節目を再生します"),
    "Command3": ("4小節再生", "4小節すべてを再生します"),
    "Command5": ("終了", "Tonveloを終了します"),
    "Picture1": ("楽譜", "作った旋律の楽譜"),
}
EMPTY_MELODY = (
    "1小節目：ラ、空き、空き、ラ、休符。2小節目：ラ、空き、空き、ラ、休符。"
    "3小節目：空き、空き、空き、空き、空き、空き。4小節目：空き、空き、空き、空き、ラ、休符。"
)
# Button 20 (column 3, row 2): ラ in the third place of bar 2.
AFTER_PRESS = EMPTY_MELODY.replace("2小節目：ラ、空き、空き", "2小節目：ラ、空き、ラ")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def wait_for(predicate, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = predicate()
        if result:
            return result
        time.sleep(0.1)
    return None


def find_window():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "tonvelo":
            for child in app:
                if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                    return child
    return None


def main():
    window = wait_for(find_window)
    if window is None:
        print("the program did not appear on the AT-SPI bus")
        return 1
    controls = [window.getChildAtIndex(i) for i in range(window.childCount)]
    check(len(controls) == 101, f"{len(controls)} controls instead of 101")
    for c in controls:
        check(c.name != "", f"a control of role {c.getRoleName()} has no name")

    by_name = {c.name: c for c in controls}
    staff = None
    for name, (expected, description) in FIXED_TEXT.items():
        c = by_name.get(expected)
        check(c is not None, f"no control named {expected} ({name})")
        if c is not None:
            check(c.description == description, f"{expected}: description {c.description!r}")
            if name == "Picture1":
                staff = c

    button = by_name.get("ラ、2小節目 3番目")
    check(button is not None, "no note button named ラ、2小節目 3番目")
    if button is None or staff is None:
        return 1
    check(button.getRole() == pyatspi.ROLE_CHECK_BOX, f"note button's role {button.getRoleName()}")
    check(button.description == "8分音符", f"note button's description {button.description!r}")
    # A check box, which a screen reader reads as checked or not (Qt 6.4 does not pass on the
    # checkable state itself).
    check(not button.getState().contains(pyatspi.STATE_CHECKED), "the note button is checked before a press")
    text = staff.queryText()
    check(text.getText(0, -1) == EMPTY_MELODY, f"the empty staff reads {text.getText(0, -1)!r}")

    # What a screen reader does to press it: the button's first action.
    action = button.queryAction()
    check(action.nActions >= 1, "the note button has no action")
    action.doAction(0)
    chosen = wait_for(lambda: button.getState().contains(pyatspi.STATE_CHECKED), 5)
    check(chosen, "the note button is not checked after the screen reader pressed it")
    read = wait_for(lambda: text.getText(0, -1) == AFTER_PRESS, 5)
    check(read, f"after the press the staff reads {text.getText(0, -1)!r}")

    if failures:
        return 1
    print("checked", len(controls), "controls through AT-SPI")
    return 0


if __name__ == "__main__":
    sys.exit(main())
