#!/usr/bin/python3
"""FM, the file manager, on a core's console, judged by a VT100 emulator as a user at a terminal sees it.

usage: fm_on_terminal.py RUN_CORE [unittest arguments]
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from board_screen import BoardTest, main  # noqa: E402


class FileManager(BoardTest):
    def fm(self, setup=(), card=True):
        b = self.start(setup, card)
        b.line("FM")
        b.wait_for("F1:Help")
        return b

    def status(self):
        return self.board.row(self.board.screen.lines - 1).rstrip()

    def left(self):
        """The names in the left panel, top first."""
        rows = [self.board.row(r)[:39].rstrip() for r in range(2, self.board.screen.lines - 2)]
        return [row.split()[-1] for row in rows if row.strip()]

    def select(self, name):
        """Moves the left panel's selection to a name by type-select."""
        b = self.board
        b.send("/")
        b.type(name)
        b.settle(0.5)
        b.wait_for(f"Type-select: {name.upper()}")
        b.key("esc")

    def answer(self, text):
        self.board.type(text)
        self.board.key("enter", 0.3)

    # --- The whole round

    def test_mark_copy_delete_launch_edit_and_come_back(self):
        for name in ("one.txt", "two.txt", "three.txt"):
            self.put(f"docs/{name}", name)
        self.put("tree/top.txt", "top")
        self.put("tree/sub/deep.txt", "deep")
        self.put("fail.bas", "".join(f"x{n} = {n}\r\n" for n in range(1, 12)) + 'ERROR "boom"\r\n')
        b = self.fm()
        self.assertEqual(self.status(), "FM ready")
        self.assertIn("A:/ [*]", b.row(1)[:39])
        self.assertIn("B:/ [*]", b.row(1)[40:])

        self.select("docs")
        b.key("enter")
        self.assertEqual(self.status(), "A:/docs")
        b.key("down")
        for _ in range(3):
            b.key(" ")  # marks, and moves on
        self.assertEqual(self.status(), "3 marked")
        self.assertEqual(sum(b.row(r).startswith("*") for r in range(2, 22)), 3)
        b.key("backspace")

        self.select("tree")
        b.send("Y")
        b.wait_for("Copied directory tree (2 files, 2 dirs)")
        self.assertEqual(subprocess.run(["diff", "-r", f"{self.a}/tree", f"{self.b}/tree"]).returncode, 0)

        b.key("tab")
        self.assertEqual(self.status(), ".")
        b.key("down")  # tree, on the card
        b.send("X")
        b.wait_for("Recursive delete tree and contents? [Y/N]")
        b.send("y")
        b.wait_for("Final confirmation: permanently delete tree? [Y/N]")
        b.send("y")
        b.wait_for("Deleted tree (2 files, 2 dirs)")
        self.assertEqual(os.listdir(self.b), [])

        b.key("tab")
        self.select("fail")
        b.key("enter")
        b.wait_for("Error: boom (F2 line 12)")
        self.select("fail")  # "/.fm" has come since, and the entries have moved down
        b.send("E")
        b.wait_for("L:12 C:1")
        self.assertIn("ERROR", b.row(b.cursor()[0]).upper())
        b.key("esc")
        b.wait_for("F1:Help")
        b.key("right")  # the right panel is the active one when FM is left
        b.key("esc")
        b.wait_for("> ")

        b = self.fm()  # a new board, which knows only "/.fm"
        self.assertEqual(self.status(), "FM context restored")
        self.assertIn("A:/ [*]", b.row(1)[:39])
        self.assertIn("B:/ [*]", b.row(1)[40:])
        self.assertEqual(b.colour_at(1, 41), "black")  # the right title has the active colours
        self.assertEqual(b.screen.buffer[1][41].bg, "cyan")

    # --- Mending what could destroy a file

    def test_a_new_file_never_empties_an_existing_one(self):
        self.put("keep.txt", "precious")
        self.fm()
        self.board.send("N")
        self.answer("keep.txt")
        self.assertEqual(self.status(), "Target already exists")
        self.assertEqual(self.get("keep.txt"), b"precious")

    def test_rename_onto_an_existing_name_is_refused(self):
        self.put("a.txt", "first")
        self.put("b.txt", "second")
        self.fm()
        self.select("a.txt")
        self.board.send("R")
        self.board.wait_for("Rename a.txt to: a.txt")
        for _ in range(5):
            self.board.key("backspace", 0.05)
        self.answer("b.txt")
        self.assertEqual(self.status(), "Target already exists")
        self.assertEqual((self.get("a.txt"), self.get("b.txt")), (b"first", b"second"))
        self.board.send("R")
        for _ in range(5):
            self.board.key("backspace", 0.05)
        self.answer("")  # an empty answer is no name
        self.assertEqual(self.status(), "Invalid name")

    def test_a_move_whose_copy_fails_keeps_the_source(self):
        self.put("song.txt", "tune")
        os.makedirs(os.path.join(self.b, "gone"))
        b = self.fm()
        b.key("right")
        self.select("gone")
        b.key("enter")
        b.key("left")
        shutil.rmtree(os.path.join(self.b, "gone"))  # behind FM's back: the copy cannot be written
        self.select("song.txt")
        b.send("M")
        self.assertNotIn("Moved", self.status())
        self.assertEqual(self.get("song.txt"), b"tune")
        os.makedirs(os.path.join(self.b, "gone"))
        b.send("M")
        b.wait_for("Moved song.txt")
        self.assertEqual(self.get("gone/song.txt", "b"), b"tune")
        self.assertFalse(os.path.exists(os.path.join(self.a, "song.txt")))

    def test_a_name_with_a_quote_is_never_evaluated(self):
        self.put('say"hi.bas', 'PRINT "hello from the file"\r\n')
        b = self.fm()
        self.select("say")
        for key in ("enter", "E"):
            b.key(key)
            self.assertEqual(self.status(), "Invalid character in filename")
            self.assertIn('say"hi.bas', b.text())  # FM goes on
        self.assertNotIn(b"hello from the file", b.transcript)
        self.assertEqual(self.get('say"hi.bas'), b'PRINT "hello from the file"\r\n')

    def test_the_player_without_audio_output(self):
        self.put("tune.wav", "RIFF")
        b = self.fm()
        self.select("tune")
        b.key("enter")
        self.assertEqual(self.status(), "Audio not enabled")
        for key, status in [("T", "No audio playing"), (".", "No track list playing"), ("+", "Volume 100%"),
                            ("-", "Volume 95%")]:
            b.send(key)
            self.assertEqual(self.status(), status, key)

    # --- Panels and keys

    def test_sorting_filters_and_paths(self):
        for name in ("b.TXT", "a.bas", "c"):
            self.put(name)
        self.put("x/y/z.txt")
        b = self.fm(card=False)
        self.assertIn("A:/ [*]", b.row(1)[40:])  # no card: both panels on A:
        self.assertEqual(self.left(), ["[.]", "x", "a.bas", "b.TXT", "c"])
        b.send("S"), b.send("S")
        self.assertEqual(self.status(), "Sort: type then name")
        self.assertEqual(self.left(), ["[.]", "x", "c", "a.bas", "b.TXT"])
        b.send("F")
        self.answer("*.t?t")
        self.assertEqual(self.status(), "Filter set to *.t?t")
        self.assertEqual(self.left(), ["[.]", "b.TXT"])
        b.send("W")
        b.key(" ")
        self.assertEqual(self.status(), "Select a file or directory to mark")
        b.send("G")
        self.answer("/x/y")
        self.assertEqual(self.status(), "A:/x/y")
        b.send("G")
        for _ in range(4):
            b.key("backspace", 0.05)
        self.answer("/x/y/../../x/./y//")
        self.assertEqual(self.status(), "A:/x/y")
        for answer, status in [("B:/x", "Invalid path"), ("nowhere", "Path not found"), ("", "Path unchanged")]:
            b.send("G")
            for _ in range(8):
                b.key("backspace", 0.02)
            self.answer(answer)
            self.assertEqual(self.status(), status)
        b.key("home")
        self.assertEqual(self.status(), "A:/")
        b.send("B")
        self.assertEqual(self.status(), "Drive not ready, switched to A:")

    def test_console_size(self):
        b = self.start(["OPTION DISPLAY 7, 80"])
        b.line("FM")
        b.wait_for("FM needs at least 8 rows")
        b = self.start(["OPTION DISPLAY 19, 80"])
        b.screen.resize(19, 80)
        b.line("FM")
        b.wait_for("F1:Help")
        b.send("?")
        b.wait_for("Press any key to return to FM (help truncated)")
        b.send("q")
        b.wait_for("F1:Help")


if __name__ == "__main__":
    main()
