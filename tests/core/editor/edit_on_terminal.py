#!/usr/bin/python3
"""EDIT and EDIT FILE on a core's console, judged by a VT100 emulator as a user at a terminal sees them.

usage: edit_on_terminal.py RUN_CORE [unittest arguments]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from board_screen import BoardTest, main  # noqa: E402


class Editing(BoardTest):
    def open_program(self, text, setup=()):
        """Loads a program and opens EDIT on it."""
        self.put("prog.bas", text.replace("\n", "\r\n"))
        b = self.start(setup)
        b.line('LOAD "prog"')
        b.line("EDIT")
        b.wait_for("L:")
        return b

    def listing(self, b):
        """The program as LIST shows it, in capitals."""
        b.line("LIST")
        return "\n".join(row.rstrip() for row in b.text().upper().split("\n"))

    def status(self, b):
        return b.row(23)

    # --- The screen

    def test_after_an_error_edit_opens_on_the_failing_line_in_colour(self):
        self.put("prog.bas", 'x = &HFF + 1.5E3\r\nPRINT "it\'s" \' note\r\nerror "boom"\r\n')
        b = self.start(["OPTION COLOURCODE ON"])
        b.line('RUN "prog"')
        b.wait_for("Error : boom")
        b.line("EDIT")
        b.wait_for("L:3 C:1 INS")
        self.assertEqual(b.cursor(), (2, 0))
        colours = lambda row, columns: [b.colour_at(row, c) for c in columns]  # noqa: E731
        self.assertEqual(colours(0, [0, 4, 5, 6, 7, 9, 11]), ["white", "green", "green", "green", "green", "white", "green"])
        # PRINT cyan; the string, both quotes and its apostrophe, magenta; the comment yellow
        self.assertEqual(colours(1, [0, 6, 9, 11, 13, 15]), ["cyan", "magenta", "magenta", "magenta", "brown", "brown"])
        self.assertIn("F1:Save F2:Run", b.row(23))
        self.assertEqual(b.row(22).strip(), "")

    def test_key_bar_fits_the_window(self):
        b = self.open_program("PRINT 1\n", setup=["OPTION DISPLAY 24, 40"])
        self.assertIn("EDIT MODE", b.row(23))
        self.assertIn("L:1 C:1 INS", b.row(23))

    def test_moving_about(self):
        b = self.open_program("".join(f"PRINT {n}\n" for n in range(1, 41)))
        for key, where in [("pgdn", "L:19 C:1"), ("end", "L:19 C:9"), ("end", "L:40 C:9"), ("home", "L:40 C:1"),
                           ("home", "L:1 C:1"), ("left", "L:1 C:1"), ("right", "L:1 C:2"), ("up", "L:1 C:2")]:
            b.key(key)
            self.assertIn(where, self.status(b), key)
        for _ in range(22):
            b.key("down")
        self.assertIn("L:23", self.status(b))
        # scrolled one line a key, keeping three lines below the cursor
        self.assertEqual((b.row(0).upper().strip(), b.cursor()), ("PRINT 4", (19, 1)))

    def test_typing_deleting_and_indenting(self):
        b = self.open_program("", setup=["OPTION TAB 4"])
        b.type("FOR i = 1 TO 2")
        b.key("enter")
        b.key("tab")
        b.type("PRINT i")
        b.key("enter")  # keeps the indent
        b.type("x")
        b.key("backspace")
        b.key("backspace")  # four spaces of indent go back to the tab stop before
        b.type("NEXT")
        b.key("home"), b.key("insert"), b.type("n"), b.key("end")
        b.key("f1")
        b.wait_for("> ")
        self.assertIn("FOR I = 1 TO 2\n    PRINT I\nNEXT", self.listing(b))

    def test_mouse_click_moves_the_cursor(self):
        b = self.open_program("PRINT 1\nPRINT 22\nPRINT 333\n")
        b.send("\033[M" + chr(0x20) + chr(33 + 4) + chr(33 + 2))
        self.assertIn("L:3 C:5", self.status(b))

    # --- Leaving

    def test_escape_asks_before_discarding(self):
        b = self.open_program("PRINT 1\n")
        b.type("Z")
        b.key("esc")
        b.wait_for("Exit and discard all changes (Y/N): ")
        b.type("n"), b.key("enter")
        self.assertIn("ZPRINT 1", b.row(0).upper())
        b.key("esc")
        b.type("y"), b.key("enter")
        b.wait_for("> ")
        self.assertIn("PRINT 1", self.listing(b))
        self.assertNotIn("ZPRINT", self.listing(b))

    def test_the_next_edit_opens_where_the_cursor_was(self):
        b = self.open_program("PRINT 1\nPRINT 2\nPRINT 3\n")
        b.key("down"), b.key("down"), b.key("right"), b.key("right")
        b.type("X")
        b.key("f1")
        b.wait_for("> ")
        b.line("EDIT")
        b.wait_for("L:3 C:4")

    def test_a_line_too_long_to_store_keeps_the_editor_open(self):
        b = self.open_program('PRINT "' + "a" * 240 + '"\nPRINT 2\n')
        b.key("end")
        b.type("bcdefghijklmn")  # 262 characters
        b.key("f1")
        b.wait_for(" LINE 1 TOO LONG")
        self.assertIn("LONG", self.status(b))
        b.key("backspace")
        for _ in range(12):
            b.key("backspace", 0.05)
        b.key("down"), b.key("home")
        b.type("X")
        b.key("f1")
        b.wait_for("> ")
        listing = self.listing(b)
        self.assertIn("XPRINT 2", listing)

    def test_a_line_too_long_leaves_the_old_program_when_abandoned(self):
        b = self.open_program("PRINT 1\n")
        b.key("end")
        b.type(" : REM " + "x" * 250, 0.01)
        b.key("f1")
        b.wait_for(" LINE 1 TOO LONG")
        b.key("esc")
        b.type("y"), b.key("enter")
        b.wait_for("> ")
        b.line("RUN")
        b.wait_for(" 1")
        self.assertIn("PRINT 1", self.listing(b))

    def test_f2_saves_and_runs(self):
        b = self.open_program('PRINT "one"\n')
        b.key("end")
        b.type(' : PRINT "two"')
        b.key("f2")
        b.wait_for("two")
        self.assertIn("one", b.text())

    def test_edit_file_from_a_program_keeps_its_variables(self):
        self.put("notes.txt", "first\r\nsecond")
        self.put("prog.bas", 'a = 42 : b$ = "kept"\r\nEDIT FILE "notes.txt"\r\nPRINT a; b$\r\n')
        b = self.start()
        b.line('RUN "prog"')
        b.wait_for("L:1 C:1 INS")
        self.assertEqual(b.row(1).rstrip(), "second")
        b.key("end")
        b.type("!")
        b.key("f1")
        b.wait_for(" 42kept")
        self.assertEqual(self.get("notes.txt"), b"first!\r\nsecond\r\n")
        self.assertEqual(self.get("notes.txt.bak"), b"first\r\nsecond")
        self.assertFalse(os.path.exists(os.path.join(self.a, "notes.txt.$$$")))

    def test_an_unchanged_file_is_not_written(self):
        self.put("same.txt", "one\ntwo\n")
        b = self.start()
        b.line('EDIT FILE "same.txt"')
        b.wait_for("L:1")
        b.key("f1")
        b.wait_for("> ")
        self.assertEqual(self.get("same.txt"), b"one\ntwo\n")
        self.assertFalse(os.path.exists(os.path.join(self.a, "same.txt.bak")))

    def test_a_failed_save_keeps_the_text_and_the_original(self):
        # The card's folder holds "t.txt" and "T.TXT". Once "T.TXT" has become the backup, neither the new text nor
        # the backup can take that name, which now means "t.txt".
        self.put("T.TXT", "original\r\n", "b")
        self.put("t.txt", "other\r\n", "b")
        b = self.start()
        b.line('EDIT FILE "B:/T.TXT"')
        b.wait_for("original")
        b.type("new ")
        b.key("f1")
        b.wait_for("SAVE FAILED")
        self.assertEqual(sorted(os.listdir(self.b)), ["T.TXT.bak", "t.txt"])
        self.assertEqual(self.get("T.TXT.bak", "b"), b"original\r\n")
        self.assertEqual(self.get("t.txt", "b"), b"other\r\n")
        self.assertIn("new original", b.text())  # still editing, with nothing lost

    def test_continuation_lines_are_joined_only_where_they_were_split(self):
        long_line = 'PRINT "' + "word " * 30 + 'end"'
        self.put("wide.bas", f"{long_line}\r\n' a comment that ends in a_\r\nx = 1\r\n")
        b = self.start(["OPTION CONTINUATION LINES ON"])
        b.line('EDIT FILE "wide.bas"')
        b.wait_for("L:1")
        self.assertTrue(b.row(0).rstrip().endswith(" _"))
        b.key("end"), b.key("end")
        b.type(" : y = 2")
        b.key("f1")
        b.wait_for("> ")
        self.assertEqual(self.get("wide.bas"),
                         f"{long_line}\r\n' a comment that ends in a_\r\nx = 1 : y = 2\r\n".encode())

    def test_pasted_bytes_are_text_never_keys(self):
        # 127 is Delete, 145 F1 (save and leave) and 149 F5 (paste again): pasted, each must stay a character.
        self.put("bytes.txt", b"a\x7fb\x91c\x95d\r\n")
        b = self.start()
        b.line('EDIT FILE "bytes.txt"')
        b.wait_for("L:1")
        b.key("f4"), b.key("end"), b.key("f5")  # copy the line
        b.key("end")
        b.key("f5")  # paste it behind itself
        self.assertIn("L:1", self.status(b))  # still editing
        b.key("f1")
        b.wait_for("> ")
        self.assertEqual(self.get("bytes.txt"), b"a\x7fb\x91c\x95da\x7fb\x91c\x95d\r\n")

    # --- Find, replace, mark mode and beautify

    def test_find_replace_mark_cut_paste_and_beautify_change_the_text(self):
        b = self.open_program("for i = 1 to 2\nprint i\nnext\nprint \"old\"\n")
        b.key("f3")
        b.wait_for("Find (Use SHIFT-F3 to repeat): ")
        b.type("OLD"), b.key("enter")
        self.assertIn("L:4 C:8", self.status(b))
        b.key("f7")
        b.wait_for("Replace: ")
        b.type("new"), b.key("enter")
        self.assertIn('PRINT "NEW"', b.text().upper())
        b.key("home"), b.key("home")
        b.key("f4"), b.key("down")  # mark the first line, with its LF
        b.key("f4")  # cut
        self.assertTrue(b.row(0).upper().startswith("PRINT I"))
        b.key("end"), b.key("end"), b.key("end")
        b.key("enter")
        b.key("f5")  # paste, which leaves an empty line at the end
        b.key("f12")
        b.wait_for(" KEEP BLANK LINES? (Y/N) ")
        b.type("n")
        b.wait_for(" BEAUTIFIED ")
        self.assertEqual([b.row(r).rstrip().upper() for r in range(4)], ["PRINT I", "NEXT", 'PRINT "NEW"', "FOR I = 1 TO 2"])
        b.key("f1")
        b.wait_for("> ")
        self.assertIn('PRINT "NEW"', self.listing(b))

    def test_find_and_replace_rules(self):
        b = self.open_program("alpha\nbeta alpha\n")
        b.key("f3"), b.type("zeta"), b.key("enter")
        self.assertIn(" NOT FOUND ", self.status(b))
        b.key("f8")
        self.assertIn(" NOTHING TO REPLACE ", self.status(b))
        b.key("f3"), b.type("ALPHA"), b.key("enter")
        self.assertIn("L:2 C:6", self.status(b))
        b.key("f8")
        self.assertIn(" CLIPBOARD IS EMPTY ", self.status(b))
        b.key("f6")  # wraps round to the first one
        self.assertIn("L:1 C:1", self.status(b))
        b.key("f7"), b.type("Z"), b.key("enter")
        self.assertEqual(b.row(0).rstrip(), "Z")
        self.assertIn("L:1 C:2", self.status(b))
        b.key("f6"), b.key("f8")
        self.assertEqual(b.row(1).rstrip(), "beta Z")

    def test_mark_mode_limits_and_export(self):
        self.put("long.txt", "a\nb\n" + "x" * 1100 + "\n")
        b = self.start()
        b.line('EDIT FILE "long.txt"')
        b.wait_for("L:1")
        b.key("f4"), b.key("down")
        b.key("f10")
        b.wait_for("Export to file: ")
        b.type("part.txt"), b.key("enter")
        b.wait_for(" EXPORTED 2 CHARS ")
        self.assertEqual(self.get("part.txt"), b"a\r\n")
        b.key("down"), b.key("down"), b.key("f4"), b.key("end")
        b.key("f5")
        self.assertIn(" MARKED TEXT EXCEEDS BUFFER SIZE", self.status(b))
        b.key("esc")
        b.key("f9")
        b.wait_for("Import file: ")
        b.type("missing"), b.key("enter")
        self.assertIn(" FILE NOT FOUND ", self.status(b))
        b.key("f9"), b.type("part"), b.key("enter")  # not there as "part"; nor as "part.bas"
        self.assertIn(" FILE NOT FOUND ", self.status(b))
        b.key("f9"), b.type("part.txt"), b.key("enter")
        self.assertIn(" IMPORTED 2 CHARS ", self.status(b))

    def beautified(self, text, answer=None):
        if self.board:
            self.board.close()
        b = self.open_program(text)
        b.key("f12")
        if answer:
            b.wait_for(" KEEP BLANK LINES? (Y/N) ")
            b.type(answer)
        b.wait_for(" BEAUTIFIED ")
        rows = [b.row(r).rstrip().upper() for r in range(22)]
        while rows and not rows[-1]:
            rows.pop()
        return rows

    def test_beautify(self):
        cases = [
            ("FOR i = 1 TO 3\nIF i = 2 THEN\nPRINT i\nELSE\nPRINT -i\nEND IF\nNEXT\n", None,
             ["FOR i = 1 TO 3", "  IF i = 2 THEN", "    PRINT i", "  ELSE", "    PRINT -i", "  END IF", "NEXT"]),
            ("IF x THEN PRINT x\nFOR i = 1 TO 2 : NEXT\nPRINT 1\n", None,
             ["IF x THEN PRINT x", "FOR i = 1 TO 2 : NEXT", "PRINT 1"]),
            # a line that closes more than it opens lowers the level that follows
            ("FOR i = 1 TO 2\nPRINT i : NEXT\nPRINT \"after\"\n", None,
             ["FOR i = 1 TO 2", "  PRINT i : NEXT", 'PRINT "after"']),
            ("10 FOR i = 1 TO 2\n20 PRINT i\n100 NEXT\n", None, ["10  FOR i = 1 TO 2", "20    PRINT i", "100 NEXT"]),
            ("SUB a\nEND SUB\nSUB b\nEND SUB\n", None, ["SUB a", "END SUB", "", "SUB b", "END SUB"]),
            ("PRINT 1\n\n\n\nPRINT 2\n", "y", ["PRINT 1", "", "PRINT 2"]),
            ("PRINT 1\n\n\n\nPRINT 2\n", "n", ["PRINT 1", "PRINT 2"]),
        ]
        for text, answer, expected in cases:
            with self.subTest(text=text, answer=answer):
                self.assertEqual(self.beautified(text, answer), [line.upper() for line in expected])


if __name__ == "__main__":
    main()
