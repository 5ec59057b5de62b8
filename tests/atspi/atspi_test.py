"""Reads the client through AT-SPI as a screen reader does.

Run under dbus-run-session and xvfb-run: starts the accessibility bus, the
demo world and the client, then, with pyatspi, finds the application, its
window and the welcome button, follows the focus into the input field after
entering the world, hears the game text announced (polite and assertive),
reads the journal window's text word by word, and follows its caret
through the word jumps; opens the book and reads it from the keyboard.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from atspi_bus import children, find, open_registry, pump, start_bus, wait_for, script_args, walk  # noqa: E402
from gui_session import Client, DemoWorld, client_env, cpu_seconds, stop_process, xdotool  # noqa: E402



def bridge_thread(pid):
    for tid in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{tid}/comm") as f:
            if f.read().strip() == "orlune-atspi":
                return f"/proc/{pid}/task/{tid}/stat"
    return None


def attributes(acc):
    return dict(a.split(":", 1) for a in acc.getAttributes())


def is_word_char(c):
    return c.isalnum() or c == "_"


def is_word_start(text, i):
    return i == 0 or text[i - 1] == "\n" or (is_word_char(text[i]) and not is_word_char(text[i - 1]))


def main():
    args = script_args()

    work = tempfile.mkdtemp(prefix="orlune-atspi-")
    launcher = start_bus()
    demo = client = None
    try:
        pyatspi, desktop = open_registry()

        events = []

        def on_event(event):
            try:
                source = event.source
                events.append((event.type, source.getRole(), source.name, event.any_data,
                               attributes(source) if "announcement" in event.type else {}, event.detail1))
            except Exception as e:  # a node gone meanwhile
                events.append((event.type, None, None, None, {}, str(e)))

        pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "object:announcement",
                                               "object:text-caret-moved", "object:text-selection-changed")

        # No ambient ticks: a message from the world would rightly cost a frame.
        demo = DemoWorld(args.demo, work, "--tick", "3600")
        client = Client(args.client, client_env(demo.url, work, ORLUNE_LOG="trace"), work)

        def the_app():
            assert client.proc.poll() is None, "the client stopped: " + client.log()
            return next((a for a in children(desktop) if a is not None and a.name == "Orlune"), None)

        app = wait_for(the_app, 30)
        assert app is not None, "the client never showed on the accessibility bus: " + client.log()
        window = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Orlune"), 30)
        assert window is not None, "no window under the application"
        button = wait_for(lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Entrer dans Orlune"), 20)
        assert button is not None, [(a.getRole(), a.name) for a in walk(app)]
        assert button.getState().contains(pyatspi.STATE_FOCUSABLE)
        box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        assert box.width > 0 and box.height > 0, (box.x, box.y, box.width, box.height)

        # Idle: the bridge's thread sleeps (no polling), yet the whole tree
        # is served at once, whether or not a frame runs.
        bridge = bridge_thread(client.pid)
        assert bridge, "no accessibility thread in the client"
        pump(1.0)
        # Once the client stops drawing by itself (the voice listing ends
        # with a frame), and clear of a turn of the minute, when the clock is
        # due one.
        for _ in range(40):
            drawn = client.frames()
            pump(0.5)
            if client.frames() == drawn and 60 - time.time() % 60 > 3.0:
                break
        # The window's thread draws the frames; the voice listing may still
        # run on a thread of its own at this point.
        window_thread = f"/proc/{client.pid}/task/{client.pid}/stat"
        process_before, bridge_before = cpu_seconds(f"/proc/{client.pid}/stat"), cpu_seconds(bridge)
        window_before, frames_before = cpu_seconds(window_thread), client.frames()
        pump(2.0)
        process_cpu = cpu_seconds(f"/proc/{client.pid}/stat") - process_before
        bridge_cpu = cpu_seconds(bridge) - bridge_before
        window_cpu = cpu_seconds(window_thread) - window_before
        idle_frames = client.frames() - frames_before
        start = time.monotonic()
        nodes = [(a.getRole(), a.name, a.getState().getStates()) for a in walk(app)]
        walk_seconds = time.monotonic() - start
        print(f"idle 2 s: {idle_frames} frames, client {process_cpu:.3f} s of CPU, window thread {window_cpu:.3f} s, "
              f"accessibility thread {bridge_cpu:.3f} s; "
              f"full tree of {len(nodes)} nodes read in {walk_seconds:.3f} s")
        assert bridge_cpu < 0.05, f"the accessibility thread is busy while idle: {bridge_cpu:.3f} s in 2 s"
        assert idle_frames == 0, f"the client drew {idle_frames} frames in 2 s while idle"
        assert window_cpu < 0.2, f"the client draws frames while idle: {window_cpu:.3f} s in 2 s"
        assert walk_seconds < 10, f"the tree took {walk_seconds:.1f} s to read while idle"

        # Enter the world: focus moves to the input field and the room is
        # announced politely.
        x_window = wait_for(lambda: xdotool("search", "--name", "^Orlune").stdout.split(), 10)
        assert x_window, "no X window"
        xdotool("windowfocus", "--sync", x_window[0])
        xdotool("key", "Return")

        def focused_on(role, name):
            return any(e[0].startswith("object:state-changed:focused") and e[5] == 1 and e[1] == role
                       and e[2] == name for e in events)

        assert wait_for(lambda: focused_on(pyatspi.ROLE_ENTRY, "Saisie :"), 20), \
            f"focus never reached the input field: {events}"
        field = find(window, pyatspi.ROLE_ENTRY, "Saisie :")
        assert field.getState().contains(pyatspi.STATE_FOCUSED)
        assert field.getState().contains(pyatspi.STATE_EDITABLE)

        def announced(politeness, needle=""):
            return [e for e in events if e[0].startswith("object:announcement")
                    and e[4].get("container-live") == politeness and needle in (e[3] or "")]

        assert wait_for(lambda: announced("polite", "nom"), 20), f"no polite announcement: {events}"

        def field_focus_count():
            return sum(1 for e in events if e[0].startswith("object:state-changed:focused") and e[5] == 1
                       and e[1] in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT))

        def send_line(text, masking=False):
            # The field keeps the focus through Enter: no focus event at all,
            # unless the line starts or ends the masked password, whose field
            # hands the focus over and takes it back in its new form.
            focused = field_focus_count()
            since = len(events)
            xdotool("type", "--delay", "30", text)
            xdotool("key", "Return")
            if masking:
                assert wait_for(lambda: field_focus_count() > focused, 10), f"the field kept no focus: {events}"
            else:
                pump(0.5)
                assert not [e for e in events[since:] if e[0].startswith("object:state-changed:focused")], \
                    f"focus moved on Enter: {events[since:]}"

        # Log in: the masked field is a password field, focused, and the
        # password never shows in its text.
        send_line("Lucie", masking=True)
        assert wait_for(lambda: announced("polite", "Mot de passe"), 20), f"no password prompt: {events}"
        assert wait_for(lambda: focused_on(pyatspi.ROLE_PASSWORD_TEXT, "Saisie :"), 10), \
            f"no focused password field: {events}"
        secret_field = find(window, pyatspi.ROLE_PASSWORD_TEXT, "Saisie :")
        xdotool("type", "--delay", "30", "secret")
        pump(0.5)
        assert secret_field.queryText().getText(0, -1) == "", secret_field.queryText().getText(0, -1)
        heard = len(announced("polite"))
        send_line("", masking=True)
        # Unmasked again: the plain field is back.
        field = wait_for(lambda: find(window, pyatspi.ROLE_ENTRY, "Saisie :"), 10)
        assert field, "the plain input field did not come back after the password"
        # Every key reached the world, and the letters went nowhere else:
        # not the tree, not an announcement, not the client's log.
        assert wait_for(lambda: demo.password_lengths() == [6], 10), demo.password_lengths()
        assert not [e for e in events if "secret" in str(e[2]) + str(e[3])], events
        assert not [a.name for a in walk(app) if "secret" in (a.name or "")]
        assert "secret" not in client.log()
        assert wait_for(lambda: len(announced("polite")) > heard, 20), f"nothing announced in the world: {events}"

        # An interrupting text comes through the assertive pair, once.
        send_line("urgence")
        assert wait_for(lambda: announced("assertive", "portail"), 20), f"no assertive announcement: {events}"
        pump(0.5)
        assert len(announced("assertive", "portail")) == 1, announced("assertive")

        # Typed text reaches the field's text interface.
        xdotool("type", "--delay", "30", "nord")
        assert wait_for(lambda: field.queryText().getText(0, -1) == "nord", 10), field.queryText().getText(0, -1)
        assert field.queryText().caretOffset == 4

        def caret_moves(role, offset=None, since=0):
            moves = [e for e in events if e[0].startswith("object:text-caret-moved") and e[1] == role]
            return [e for e in moves[since:] if offset is None or e[5] == offset]

        # The field's own caret, not the end of its text.
        # Typing "nord" already passed offset 3: only a move after the key
        # counts, once the typing's own moves have all come in.
        assert wait_for(lambda: caret_moves(pyatspi.ROLE_ENTRY)[-1:] and caret_moves(pyatspi.ROLE_ENTRY)[-1][5] == 4,
                        10), f"the caret's moves while typing never reached 4: {caret_moves(pyatspi.ROLE_ENTRY)}"
        before = len(caret_moves(pyatspi.ROLE_ENTRY))
        xdotool("key", "Left")
        assert wait_for(lambda: caret_moves(pyatspi.ROLE_ENTRY, 3, before), 10), f"no caret move in the field: {events}"
        assert field.queryText().caretOffset == 3
        assert field.queryText().getText(0, -1) == "nord"

        # The journal window: its text is read word by word with the
        # journal's own word starts (an apostrophe or a dash starts a word).
        xdotool("key", "F6")
        journal = wait_for(lambda: find(window, pyatspi.ROLE_TEXT, "Journal des messages"), 10)
        assert journal is not None, [(a.getRole(), a.name) for a in walk(app)]
        assert journal.getState().contains(pyatspi.STATE_READ_ONLY)
        text_iface = journal.queryText()
        text = text_iface.getText(0, -1)
        assert "portail" in text, text
        assert text_iface.characterCount == len(text)
        words = []
        offset = 0
        while offset < len(text):
            word, start, end = text_iface.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)
            assert start == offset and end > start, (offset, start, end, word)
            assert word == text[start:end]
            words.append(word)
            offset = end
        assert "".join(words) == text
        starts = [sum(len(w) for w in words[:i]) for i in range(len(words))]
        assert starts == [i for i in range(len(text)) if is_word_start(text, i)]
        assert text_iface.getTextAtOffset(text.index("s'effondre"), pyatspi.TEXT_BOUNDARY_WORD_START)[0] == "s'"
        urgent = text.index("Urgence")
        assert text_iface.getTextAtOffset(urgent + 2, pyatspi.TEXT_BOUNDARY_WORD_START)[0] == "Urgence : "
        assert text_iface.getTextAtOffset(text.index("effondre") + 3, pyatspi.TEXT_BOUNDARY_WORD_START)[0] \
            == "effondre "

        # The window opens with its caret after the last character; each
        # Ctrl+Left goes back to the previous word start and says so.
        assert wait_for(lambda: text_iface.caretOffset == len(text), 10), (text_iface.caretOffset, len(text))
        assert text_iface.getNSelections() == 0
        # Up from there reaches the line above, at the same column (capped
        # by that line's length); Down comes back to the end.
        last_start = text.rindex("\n") + 1
        above_start = text.rfind("\n", 0, last_start - 1) + 1
        above = above_start + min(len(text) - last_start, last_start - 1 - above_start)
        before = len(caret_moves(pyatspi.ROLE_TEXT))
        xdotool("key", "Up")
        assert wait_for(lambda: caret_moves(pyatspi.ROLE_TEXT, above, before), 10), \
            f"Up did not reach the line above at {above}: {caret_moves(pyatspi.ROLE_TEXT)[before:]}"
        before = len(caret_moves(pyatspi.ROLE_TEXT))
        xdotool("key", "Down")
        assert wait_for(lambda: caret_moves(pyatspi.ROLE_TEXT, len(text), before), 10), \
            f"Down did not come back to the end: {caret_moves(pyatspi.ROLE_TEXT)[before:]}"
        word_starts = [i for i in range(len(text)) if is_word_start(text, i)]
        caret = len(text)
        for _ in range(2):
            caret = max(i for i in word_starts if i < caret)
            before = len(caret_moves(pyatspi.ROLE_TEXT))
            xdotool("key", "ctrl+Left")
            assert wait_for(lambda: caret_moves(pyatspi.ROLE_TEXT, caret, before), 10), \
                f"no caret move to {caret}: {caret_moves(pyatspi.ROLE_TEXT)}"
            assert text_iface.caretOffset == caret, (text_iface.caretOffset, caret)
        # Ctrl+Shift+Right selects up to the next word start.
        end = min((i for i in word_starts if i > caret), default=len(text))
        xdotool("key", "ctrl+shift+Right")
        assert wait_for(lambda: text_iface.getNSelections() == 1, 10), f"nothing selected: {events}"
        selected = text_iface.getSelection(0)
        assert (selected[0], selected[1]) == (caret, end), (selected, caret, end)
        assert text_iface.caretOffset == end
        assert wait_for(lambda: any(e[0].startswith("object:text-selection-changed") and e[1] == pyatspi.ROLE_TEXT
                                    for e in events), 5), f"no selection change heard: {events}"

        # The whole tree again, journal rows included, with the text of each.
        pump(1.0)
        start = time.monotonic()
        rows = [a.queryText().getText(0, -1) for a in walk(app) if a.getRole() == pyatspi.ROLE_STATIC]
        walk_seconds = time.monotonic() - start
        print(f"journal open: {len(rows)} rows read in {walk_seconds:.3f} s")
        assert "\n".join(rows) == text
        assert walk_seconds < 10, f"the tree took {walk_seconds:.1f} s to read"

        # The book: it takes the keyboard as it opens, on its first chapter;
        # the arrows choose a chapter, Tab reaches its text, read line by
        # line and word by word; Escape closes it back to the input line.
        def settled(check):
            # Nodes may go while the tree is walked.
            try:
                return check()
            except Exception:
                return False

        since = len(events)
        xdotool("key", "Escape")
        assert wait_for(lambda: settled(lambda: find(window, pyatspi.ROLE_TEXT, "Journal des messages") is None), 10)
        assert wait_for(lambda: [e for e in events[since:] if e[0].startswith("object:state-changed:focused")
                                 and e[5] == 1 and e[1] == pyatspi.ROLE_ENTRY], 10), \
            "the input line did not take the keyboard back from the journal"
        since = len(events)
        xdotool("type", "--delay", "30", "livre")
        xdotool("key", "Return")

        def focus_events(role, name):
            return [e for e in events[since:] if e[0].startswith("object:state-changed:focused") and e[5] == 1
                    and e[1] == role and e[2] == name]

        first, second = "I. La cité des portails", "II. Les guildes"
        assert wait_for(lambda: focus_events(pyatspi.ROLE_LIST_ITEM, first), 20), \
            f"the book did not take the keyboard: {events[since:]}"
        chapters = find(window, pyatspi.ROLE_LIST, "Chapitres")
        assert chapters is not None and chapters.parent.name == "Chroniques d'Orlune", \
            [(a.getRole(), a.name) for a in walk(window)]
        items = [c for c in children(chapters) if c.getRole() == pyatspi.ROLE_LIST_ITEM]
        assert [i.name for i in items] == [first, second, "III. Le grand orage"], [i.name for i in items]
        states = items[0].getState()
        assert states.contains(pyatspi.STATE_FOCUSED) and states.contains(pyatspi.STATE_SELECTED)
        assert not items[1].getState().contains(pyatspi.STATE_SELECTED)
        assert find(window, pyatspi.ROLE_LABEL, "v1.2") is not None

        xdotool("key", "Down")
        assert wait_for(lambda: focus_events(pyatspi.ROLE_LIST_ITEM, second), 10), f"no move in the list: {events[since:]}"
        assert wait_for(lambda: items[1].getState().contains(pyatspi.STATE_SELECTED)
                        and not items[0].getState().contains(pyatspi.STATE_SELECTED), 5), \
            [(i.name, i.getState().contains(pyatspi.STATE_SELECTED)) for i in items]

        xdotool("key", "Tab")
        assert wait_for(lambda: focus_events(pyatspi.ROLE_TEXT, second), 10), f"Tab did not reach the text: {events[since:]}"
        chapter = find(window, pyatspi.ROLE_TEXT, second)
        states = chapter.getState()
        assert states.contains(pyatspi.STATE_READ_ONLY) and states.contains(pyatspi.STATE_MULTI_LINE)
        chapter_text = chapter.queryText()
        content = chapter_text.getText(0, -1)
        assert content.startswith("Trois guildes") and "Lanterniers" in content and "&CLR" not in content, content
        assert chapter_text.caretOffset == 0
        line_two = content.index("\n") + 1
        line, start, end = chapter_text.getTextAtOffset(line_two, pyatspi.TEXT_BOUNDARY_LINE_START)
        assert start == line_two and line == content[start:end], (line, start, end)
        moves = len(caret_moves(pyatspi.ROLE_TEXT))
        xdotool("key", "Down")
        assert wait_for(lambda: caret_moves(pyatspi.ROLE_TEXT, line_two, moves), 10), \
            f"Down did not move the caret to the next row: {caret_moves(pyatspi.ROLE_TEXT)}"
        moves = len(caret_moves(pyatspi.ROLE_TEXT))
        next_word = min(i for i in range(line_two + 1, len(content)) if is_word_start(content, i))
        xdotool("key", "ctrl+Right")
        assert wait_for(lambda: caret_moves(pyatspi.ROLE_TEXT, next_word, moves), 10), \
            f"no word jump to {next_word}: {caret_moves(pyatspi.ROLE_TEXT)}"

        xdotool("key", "shift+Tab")
        assert wait_for(lambda: len(focus_events(pyatspi.ROLE_LIST_ITEM, second)) > 1, 10), \
            f"Shift+Tab did not go back to the list: {events[since:]}"
        xdotool("key", "Escape")
        assert wait_for(lambda: focus_events(pyatspi.ROLE_ENTRY, "Saisie :"), 10), \
            f"closing the book did not give the input line the keyboard: {events[since:]}"
        assert wait_for(lambda: settled(lambda: find(window, pyatspi.ROLE_LIST, "Chapitres") is None), 10), \
            "the book stayed open"

        assert client.close() == 0, "the client did not close cleanly: " + client.log()
        return 0
    finally:
        if client:
            client.stop()
        if demo:
            demo.stop()
        stop_process(launcher)


if __name__ == "__main__":
    sys.exit(main())
