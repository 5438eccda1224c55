/*
 * Drives the standalone app end to end through StandaloneSession. AppRig builds each session from
 * a simulated instrument on a manual clock, MIDI inputs held in memory, scripted file dialogs and
 * a settings file in a fresh temporary folder, and it counts quit requests. Tests start a session
 * and act on it through its window, its menus, forwardInput or loadState. They then check the
 * notice bar, the processor's cutoff parameter, how often each virtual input is open and what the
 * settings file on disk holds. Ending a session, by reset or by leaving a scope, is followed by
 * checks on what it left behind: closed inputs and a settings file that reads cleanly.
 */
#include "LinkTestSupport.h"
#include "ScriptedFileDialogs.h"
#include "VirtualMidiDevices.h"
#include "WidgetGallery.h"

#include "core/OutsideInput.h"
#include "editor/XerilEditor.h"
#include "standalone/StandaloneSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // What a run of the app is made of, with the instrument simulated, scripted file dialogs and
    // MIDI inputs that exist only in memory.
    struct AppRig
    {
        // The rig holds these through shared pointers and passes the same ones to every start(),
        // so a second session in one test sees the same devices, dialogs and clock as the first.
        std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
        std::shared_ptr<TestSimulator> simulator = std::make_shared<TestSimulator> (*clock);
        std::shared_ptr<VirtualMidiDevices> inputs = std::make_shared<VirtualMidiDevices>();
        std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
        // getNonexistentChildFile gives each rig a folder of its own, so settings written by one
        // test never reach another.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("app", {}, false);
        // The settings file sits in a subfolder that the constructor creates, so a test can write
        // a damaged file there before calling start().
        juce::File settingsFile = folder.getChildFile (".config/XERIL Control.settings");
        int quits = 0;

        AppRig()
        {
            settingsFile.getParentDirectory().createDirectory();
            // Every rig starts with one input, "Keys" with identifier k1. Tests that need more add
            // them before start(), so the session lists them from the beginning.
            inputs->addInput ("Keys", "k1");
        }

        // Deletes the settings and any state files the test made, together with the folder.
        ~AppRig() { folder.deleteRecursively(); }

        // Each call builds a new session over the same rig, which is how tests see what persists
        // from one run to the next. The processor is passed as a factory, so the session creates
        // its own XerilProcessor from the rig's simulator and clock.
        std::unique_ptr<StandaloneSession> start()
        {
            return std::make_unique<StandaloneSession> (StandaloneSession::Parts {
                [this]
                {
                    return std::make_unique<XerilProcessor> (
                        XerilProcessor::Setup { simulator, clock, true, PresetStore::defaultDirectory() });
                },
                inputs, dialogs, settingsFile, [this] { ++quits; } });
        }
    };

    // The session exposes a plain AudioProcessor. A dynamic_cast to a reference throws
    // std::bad_cast if the processor is of another type, so such a case fails at this call.
    XerilProcessor& pluginOf (StandaloneSession& session)
    {
        return dynamic_cast<XerilProcessor&> (session.processor());
    }

    // Reads the cutoff's normalised value in the range 0 to 1. The tests use this one value to
    // tell whether the sound changed.
    float cutoff (StandaloneSession& session)
    {
        return pluginOf (session).parameterTree.getParameter ("FLT_CUTOFF")->getValue();
    }

    void setCutoff (StandaloneSession& session, float normalised)
    {
        // Takes a normalised value. The checks that read it back allow 1e-3 of difference.
        pluginOf (session).parameterTree.getParameter ("FLT_CUTOFF")->setValueNotifyingHost (normalised);
    }

    // Looks through every top-level component on the desktop for a JUCE alert or dialog window.
    // Problems must be shown inside the app window, so finding either one fails the test.
    bool anyDialogOrAlertOnTheDesktop()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);
            if (dynamic_cast<juce::AlertWindow*> (c) != nullptr || dynamic_cast<juce::DialogWindow*> (c) != nullptr)
                return true;
        }

        return false;
    }

    bool windowHasKeyboardFocus (AppWindow& window)
    {
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // True only when a component inside the window holds the focus. The window holding it
        // itself does not count, so this catches a child such as the dismiss button taking the
        // keyboard.
        return focused != nullptr && (focused == &window || window.isParentOf (focused)) && focused != &window;
    }

    juce::File picturesFolder()
    {
        // The pictures are kept next to the test executable, so they are still there after the
        // rig's temporary folder is deleted.
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("standalone-pictures");
    }
}

// The 17 bytes on which JUCE's own app spun for ever: the app starts with its defaults, and its
// window says so in a bar above the editor, without a dialog or a modal loop, and without taking
// the keyboard from anything.
TEST (StandaloneApp, ADamagedSettingsFileStartsWithTheDefaultsAndSaysSoInTheWindow)
{
    AppRig rig;
    // Written before start(), so the session meets the damaged file on its very first read.
    rig.settingsFile.replaceWithText ("<PROPERTIES><?\?>?");

    auto session = rig.start();
    auto& window = session->window();
    auto& content = window.content();

    EXPECT_TRUE (window.isShowing());
    // ASSERT rather than EXPECT, because the checks on the bar's text below mean nothing without a
    // bar.
    ASSERT_TRUE (content.isShowingNotice());
    const auto notice = content.noticeBar().getText();
    EXPECT_TRUE (notice.contains (rig.settingsFile.getFullPathName())) << notice;
    EXPECT_TRUE (notice.contains ("not well-formed XML")) << notice;
    EXPECT_TRUE (notice.contains ("default settings")) << notice;

    // The editor below the bar, whole.
    EXPECT_NE (dynamic_cast<XerilEditor*> (&content.editor()), nullptr);
    // The editor keeps its full 1000 by 670 size and starts right below the bar, so the content
    // grows by NoticeBar::height instead of squeezing the editor.
    EXPECT_EQ (content.editor().getBounds(), juce::Rectangle<int> (0, NoticeBar::height, 1000, 670));
    EXPECT_EQ (content.getHeight(), NoticeBar::height + 670);
    // The content starts right under the menu bar: its top differs from the window's top by
    // exactly the menu bar's height.
    EXPECT_EQ (content.getScreenBounds().getY() - window.getScreenBounds().getY(), window.getMenuBarComponent()->getHeight());

    // Zero modal components, no dialog window and no focus taken: the notice must neither block
    // the message loop nor take keys from the editor.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (anyDialogOrAlertOnTheDesktop());
    EXPECT_FALSE (content.noticeBar().dismissButton().getWantsKeyboardFocus());
    EXPECT_FALSE (windowHasKeyboardFocus (window));

    // The picture, to look at.
    const auto picture = window.createComponentSnapshot (window.getLocalBounds());
    picturesFolder().createDirectory();
    EXPECT_TRUE (WidgetGallery::writePng (picture, picturesFolder().getChildFile ("damaged-settings.png")));

    content.noticeBar().dismissButton().triggerClick();
    // The result is checked after running the message loop for 50 ms, because the bar may go away
    // only after a posted message. Once it is gone, the editor moves back to y = 0 and the content
    // shrinks back to 670.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (content.isShowingNotice());
    EXPECT_EQ (content.editor().getY(), 0);
    EXPECT_EQ (content.getHeight(), 670);

    // When the app ends, the file holds good settings again.
    session.reset();
    // describeProblem gives an empty string when a read found nothing wrong, so this shows the
    // damaged file was replaced by the time the session ended.
    EXPECT_EQ (SettingsFile::describeProblem (SettingsFile::read (rig.settingsFile), rig.settingsFile), "");
}

TEST (StandaloneApp, AFirstStartHasNothingToSay)
{
    AppRig rig;
    auto session = rig.start();

    EXPECT_FALSE (session->window().content().isShowingNotice());
    EXPECT_EQ (session->window().content().getHeight(), 670);
}

// The sound, the window's place and the forwarded inputs are there again at the next start.
TEST (StandaloneApp, SettingsAreRememberedFromOneRunToTheNext)
{
    AppRig rig;

    {
        auto session = rig.start();
        setCutoff (*session, 0.25f);
        session->window().setTopLeftPosition (50, 60);
        session->forwardInput ({ "Keys", "k1" }, true);
        EXPECT_EQ (rig.inputs->openInputCount ("k1"), 1);
    }

    // Leaving the scope destroys the first session, and that must close the forwarded input: its
    // count drops from 1 to 0 before the second start.
    EXPECT_EQ (rig.inputs->openInputCount ("k1"), 0);

    auto session = rig.start();
    EXPECT_NEAR (cutoff (*session), 0.25f, 1.0e-3f);
    EXPECT_EQ (session->window().getPosition(), juce::Point<int> (50, 60));
    EXPECT_EQ (session->forwardedInputs().chosen(), (juce::Array<MidiPortInfo> { MidiPortInfo { "Keys", "k1" } }));
    EXPECT_EQ (rig.inputs->openInputCount ("k1"), 1);
    EXPECT_FALSE (session->window().content().isShowingNotice());
}

TEST (StandaloneApp, AStateSavedToAFileLoadsBack)
{
    AppRig rig;
    auto session = rig.start();
    const auto stateFile = rig.folder.getChildFile ("sounds/bright.state");
    stateFile.getParentDirectory().createDirectory();

    setCutoff (*session, 0.75f);
    // The menu item opens a save dialog through the scripted dialogs, and choose() answers it.
    // Only after that answer does the state file exist.
    session->menus().menuItemSelected (AppMenus::saveStateItem, 0);
    EXPECT_EQ (rig.dialogs->latest().mode, FileDialogs::Mode::save);
    ASSERT_TRUE (rig.dialogs->choose (stateFile));
    ASSERT_TRUE (stateFile.existsAsFile());

    setCutoff (*session, 0.1f);
    session->menus().menuItemSelected (AppMenus::loadStateItem, 0);
    EXPECT_EQ (rig.dialogs->latest().mode, FileDialogs::Mode::openExisting);
    // The load dialog opens in the folder of the state saved last. The same file is also recorded
    // in the settings, as checked below.
    EXPECT_EQ (rig.dialogs->latest().startingFolder, stateFile.getParentDirectory());
    ASSERT_TRUE (rig.dialogs->choose (stateFile));

    EXPECT_NEAR (cutoff (*session), 0.75f, 1.0e-3f);
    EXPECT_FALSE (session->window().content().isShowingNotice());
    EXPECT_EQ (SettingsFile::read (rig.settingsFile).settings.lastStateFile, stateFile);
}

// A chosen state file is read within the state's limit, and never blocks: what is refused leaves
// the sound as it was and the window says why.
TEST (StandaloneApp, AStateFileThatCannotBeLoadedChangesNothingAndSaysWhy)
{
    AppRig rig;
    auto session = rig.start();
    setCutoff (*session, 0.5f);

    // Each case makes a different kind of file at a fresh path, then loads it through the dialog
    // the same way a user would.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        const char* reason;
    };

    const Case cases[] = {
        { "a named pipe", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0); },
          "not a regular file" },
        { "a link to /dev/zero", [] (const juce::File& f) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (f, true)); },
          "not a regular file" },
        { "a file past the state's limit",
          [] (const juce::File& f)
          {
              f.replaceWithText ("VC2!");
              // truncate extends the file with zero bytes to one byte past
              // InputLimit::stateBlob.maxBytes, so its size is what gets it refused.
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), static_cast<off_t> (InputLimit::stateBlob.maxBytes + 1)), 0);
          },
          "larger than 1 MB" },
        { "a text file", [] (const juce::File& f) { f.replaceWithText ("<Parameters/>"); }, "not a saved state" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = rig.folder.getNonexistentChildFile ("state", {}, false);
        c.make (file);

        // loadState opens the same dialog the menu item does, and choose() answers it with the
        // file made for this case.
        session->loadState();
        ASSERT_TRUE (rig.dialogs->choose (file));

        // The cutoff set to 0.5 before the loop must survive every refused file, one case after
        // another.
        EXPECT_NEAR (cutoff (*session), 0.5f, 1.0e-3f);
        const auto notice = session->window().content().noticeBar().getText();
        EXPECT_TRUE (session->window().content().isShowingNotice());
        EXPECT_TRUE (notice.contains (file.getFullPathName())) << notice;
        EXPECT_TRUE (notice.contains (c.reason)) << notice;
        EXPECT_FALSE (anyDialogOrAlertOnTheDesktop());
    }
}

TEST (StandaloneApp, TheMidiMenuListsTheInputsAndChoosingOneForwardsIt)
{
    AppRig rig;
    rig.inputs->addInput ("Pads", "p1");
    auto session = rig.start();
    auto& menus = session->menus();

    // The bar has only two menus, so index 1 below is the MIDI menu.
    EXPECT_EQ (menus.getMenuBarNames(), juce::StringArray ("File", "MIDI"));

    const auto itemsOf = [&menus]
    {
        std::vector<std::pair<juce::String, bool>> items;
        const auto menu = menus.getMenuForIndex (1, "MIDI");
        // Only items with an ID of AppMenus::firstInputItem or above are inputs. Other commands in
        // the menu are skipped.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID >= AppMenus::firstInputItem)
                items.emplace_back (it.getItem().text, it.getItem().isTicked);
        return items;
    };

    using Items = std::vector<std::pair<juce::String, bool>>;
    EXPECT_EQ (itemsOf(), (Items { { "Keys", false }, { "Pads", false } }));

    // firstInputItem + 1 is the second listed input, "Pads". Choosing it ticks it, opens p1 once
    // and writes it to the settings file right away.
    menus.menuItemSelected (AppMenus::firstInputItem + 1, 1);
    EXPECT_EQ (itemsOf(), (Items { { "Keys", false }, { "Pads", true } }));
    EXPECT_EQ (rig.inputs->openInputCount ("p1"), 1);
    EXPECT_EQ (SettingsFile::read (rig.settingsFile).settings.forwardedInputs, (juce::Array<MidiPortInfo> { MidiPortInfo { "Pads", "p1" } }));

    rig.inputs->remove ("p1");
    // The chosen input stays in the menu after it is unplugged, still ticked, with " (missing)"
    // added to its name.
    EXPECT_EQ (itemsOf(), (Items { { "Keys", false }, { "Pads (missing)", true } }));

    // Choosing the missing input again unchooses it. Because it is also absent, it leaves the menu
    // altogether.
    menus.menuItemSelected (AppMenus::firstInputItem + 1, 1);
    EXPECT_EQ (itemsOf(), (Items { { "Keys", false } }));

    // The quit item only calls the callback the rig gave the session, which counts it.
    menus.menuItemSelected (AppMenus::quitItem, 0);
    EXPECT_EQ (rig.quits, 1);
}
