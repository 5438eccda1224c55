/*
 * Turns a byte buffer or a file into a juce::XmlElement tree through expat, or refuses it with a
 * reason. parse cuts the bytes at the first zero byte, checks their size, then attaches a
 * TreeBuilder to a UTF-8 parser. The builder keeps a stack of open elements and a buffer of
 * pending text, and it stops the parser either on a refusal or at the root's end tag. parse tells
 * these two apart by whyRefused.
 */
#include "core/XmlText.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <vector>

namespace XmlText
{
    namespace
    {
        // Lets ParserPtr free the expat parser on every return from parse, the early refusals
        // included.
        struct ParserDeleter
        {
            void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
        };

        using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter>;

        juce::String fromUtf8 (const XML_Char* text)
        {
            return juce::String (juce::CharPointer_UTF8 (text));
        }

        // A Reading with no tree, so its ok() is false and whyRefused carries the reason.
        Reading refused (const juce::String& reason) { return { nullptr, reason }; }

        // Builds the tree from expat's callbacks, within the limits. JUCE's XmlElement appends a
        // child by walking all the children before it, so each element's children are kept in a
        // vector until its end tag and then put in front one by one, which costs nothing per
        // child: the whole tree is built in time that grows with its size, not with its square.
        class TreeBuilder
        {
        public:
            // Registers itself as expat's user data, so it must stay alive and unmoved until
            // XML_Parse returns; parse builds it after the parser and before parsing.
            TreeBuilder (XML_Parser p, const InputLimits& l) : parser (p), limits (l)
            {
                XML_SetUserData (parser, this);
                XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
                XML_SetCharacterDataHandler (parser, &TreeBuilder::characterData);
                XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::startDoctype);
            }

            std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }
            // root is only set when the root's end tag closes it, and a refusal leaves whyRefused
            // non-empty, so both conditions are needed.
            bool isComplete() const noexcept { return root != nullptr && whyRefused.isEmpty(); }

            // Why the builder stopped the parser, if it did.
            juce::String whyRefused;

        private:
            struct OpenElement
            {
                std::unique_ptr<juce::XmlElement> element;
                std::vector<std::unique_ptr<juce::XmlElement>> children;
            };

            static TreeBuilder& from (void* userData) { return *static_cast<TreeBuilder*> (userData); }

            static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
            {
                from (userData).openElement (name, attributes);
            }

            static void XMLCALL endElement (void* userData, const XML_Char*)
            {
                from (userData).closeElement();
            }

            // Expat may report one run of text in several pieces, so they are gathered here and
            // become a text child only when the next tag arrives.
            static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
            {
                from (userData).text.append (text, static_cast<size_t> (length));
            }

            // Only a declaration with an internal subset is refused; one without is let through.
            static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int hasInternalSubset)
            {
                if (hasInternalSubset != 0)
                    from (userData).refuse ("It declares a document type of its own.");
            }

            // Stopping without resumption makes XML_Parse end with XML_ERROR_ABORTED; parse
            // reports whyRefused instead, because it checks that first.
            void refuse (const juce::String& reason)
            {
                whyRefused = reason;
                XML_StopParser (parser, XML_FALSE);
            }

            void openElement (const XML_Char* name, const XML_Char** attributes)
            {
                // The depth is checked before the new element is pushed: with maxDepth 2 the root
                // and its child open, and a grandchild is refused.
                if (static_cast<int> (open.size()) >= limits.maxDepth)
                    return refuse ("Its elements are nested more than " + juce::String (limits.maxDepth) + " deep.");

                // Counted before comparing, so maxElements start tags are accepted; with
                // maxElements 3 the fourth is refused.
                if (++elements > limits.maxElements)
                    return refuse ("It has more than " + juce::String (limits.maxElements) + " elements.");

                int attributeCount = 0;
                // Expat passes attributes as name, value pairs ended by a null pointer, hence the
                // steps of two.
                for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
                    ++attributeCount;

                if (attributeCount > limits.maxAttributesPerElement)
                    return refuse ("An element has more than " + juce::String (limits.maxAttributesPerElement) + " attributes.");

                // Text read before this start tag becomes a child of the parent ahead of the new
                // element, which keeps document order.
                flushText();

                auto element = std::make_unique<juce::XmlElement> (fromUtf8 (name));

                // Expat refuses a repeated attribute, so each of these adds a new one.
                for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
                    element->setAttribute (juce::Identifier (fromUtf8 (attribute[0])), fromUtf8 (attribute[1]));

                open.push_back ({ std::move (element), {} });
            }

            void closeElement()
            {
                flushText();

                auto closed = std::move (open.back());
                open.pop_back();

                // Prepending in reverse rebuilds document order: for children a, b, c, c goes in
                // first, then b in front of it, then a.
                for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
                    closed.element->prependChildElement (child->release());

                if (! open.empty())
                {
                    open.back().children.push_back (std::move (closed.element));
                    return;
                }

                // The document ends with its root element, whatever follows it.
                root = std::move (closed.element);
                // Expat then returns XML_ERROR_ABORTED, which parse takes as a finished document
                // when no refusal was recorded.
                XML_StopParser (parser, XML_FALSE);
            }

            void flushText()
            {
                // Text outside any element, before the root, is dropped with the buffer.
                if (! open.empty())
                {
                    // The int length cannot overflow, since parse refuses any input longer than
                    // int can hold.
                    const auto content = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));

                    if (content.containsNonWhitespaceChars())
                        open.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (content)));
                }

                text.clear();
            }

            XML_Parser parser;
            const InputLimits& limits;
            std::unique_ptr<juce::XmlElement> root;
            std::vector<OpenElement> open;
            std::string text;
            int elements = 0;
        };
    }

    Reading parse (const void* data, size_t size, const InputLimits& limits)
    {
        if (data == nullptr || size == 0)
            return refused ("It is empty.");

        const auto* text = static_cast<const char*> (data);

        // The text ends at the first zero byte, as C strings and the state blob's terminator do;
        // past the limit, where it ends no longer matters.
        if (const auto* end = static_cast<const char*> (std::memchr (text, 0, juce::jmin (size, limits.maxBytes + 1))))
            size = static_cast<size_t> (end - text);

        // Reached when the very first byte is zero.
        if (size == 0)
            return refused ("It is empty.");

        // XML_Parse takes its length as an int, so a buffer beyond int's range is refused as too
        // large even under a larger limit.
        if (size > limits.maxBytes || size > static_cast<size_t> (std::numeric_limits<int>::max()))
            return refused ("It is larger than " + OutsideInput::sizeText (limits.maxBytes) + ".");

        // Naming the encoding here overrides the one the document declares: the text is UTF-8
        // or it is refused.
        const ParserPtr parser { XML_ParserCreate ("UTF-8") };

        if (parser == nullptr)
            return refused ("There is not enough memory to read it.");

        TreeBuilder builder (parser.get(), limits);
        // XML_TRUE marks this single call as the whole document, so expat reports unfinished input
        // as an error.
        const auto status = XML_Parse (parser.get(), text, static_cast<int> (size), XML_TRUE);

        // Checked before the status, since a refusal also leaves the parser stopped with
        // XML_ERROR_ABORTED.
        if (builder.whyRefused.isNotEmpty())
            return refused (builder.whyRefused);

        const auto stoppedAtTheRootsEnd = status == XML_STATUS_ERROR && XML_GetErrorCode (parser.get()) == XML_ERROR_ABORTED;

        if (status != XML_STATUS_OK && ! stoppedAtTheRootsEnd)
            return refused ("It is not well-formed XML: " + juce::String (XML_ErrorString (XML_GetErrorCode (parser.get())))
                            + " (line " + juce::String (static_cast<juce::int64> (XML_GetCurrentLineNumber (parser.get()))) + ").");

        if (! builder.isComplete())
            return refused ("It is not well-formed XML: it ends before its root element does.");

        return { builder.takeRoot(), {} };
    }

    // readFile applies the limits while reading; parse then applies them again to the bytes read.
    Reading parseFile (const std::string& path, const InputLimits& limits)
    {
        const auto file = OutsideInput::readFile (path, limits);

        if (! file.ok())
            return refused (file.whyRefused);

        return parse (file.bytes->getData(), file.bytes->getSize(), limits);
    }

    Reading parseFile (const juce::File& file, const InputLimits& limits)
    {
        return parseFile (std::string (file.getFullPathName().toRawUTF8()), limits);
    }
}
