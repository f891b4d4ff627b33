#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>

namespace ambiro
{

/** The process-wide instances of the skin's look-and-feel classes: one per
    class, made on first use by its getter and destroyed together, newest
    first, by destroyAll.

    A getter is a one-liner over get, for example

        QuenorCloseWindowButtonLNF* getQuenorCloseWindowButtonLNF()
        {
            return &LookAndFeelSingletons::get<QuenorCloseWindowButtonLNF>();
        }

    and a look that keeps the state tree takes it through its constructor:
    get<Look> (tree) passes the arguments to the first construction only, so
    later calls return the same instance whatever they pass.

    Making an instance is thread-safe (others wait for the first maker; a
    constructor may itself fetch other singletons); using one is for the
    message thread, as for any look-and-feel.
*/
class LookAndFeelSingletons
{
public:
    /** The instance of the class, made with the arguments when it does not exist yet. */
    template <typename Look, typename... Args>
    static Look& get (Args&&... args)
    {
        static_assert (std::is_base_of_v<juce::LookAndFeel, Look>);

        const std::lock_guard<std::recursive_mutex> guard (getLock());

        if (auto* existing = find<Look>())
            return *existing;

        auto made = std::make_unique<Look> (std::forward<Args> (args)...);
        auto& look = *made;
        keep (typeid (Look), std::move (made));
        return look;
    }

    /** The instance of the class, or null when no getter has made it yet. */
    template <typename Look>
    static Look* find()
    {
        return static_cast<Look*> (findByType (typeid (Look)));
    }

    /** Calls the function on every instance, in the order of making; an
        instance the function makes is visited too. Message thread only.
    */
    static void forEach (const std::function<void (juce::LookAndFeel&)>& function);

    /** Destroys every instance, newest first. Call it at shutdown on the message
        thread, once no component uses any of them any more and after
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr); the fonts and
        drawables they hold go with them. A later getter makes a fresh instance.
    */
    static void destroyAll();

    /** How many instances exist. */
    static int size();

private:
    static std::recursive_mutex& getLock();
    static juce::LookAndFeel* findByType (std::type_index type);
    static void keep (std::type_index type, std::unique_ptr<juce::LookAndFeel> look);
};

} // namespace ambiro
