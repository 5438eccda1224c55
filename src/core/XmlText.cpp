#include "core/XmlText.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <vector>

namespace XmlText
{
    namespace
    {
        struct ParserDeleter
        {
            void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
        };

        using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter>;

        juce::String fromUtf8 (const XML_Char* text)
        {
            return juce::String (juce::CharPointer_UTF8 (text));
        }

        // Builds the tree from expat's callbacks. The root is owned here; every other element is
        // owned by its parent, and open holds the elements whose end tag is still to come.
        class TreeBuilder
        {
        public:
            explicit TreeBuilder (XML_Parser p) : parser (p)
            {
                XML_SetUserData (parser, this);
                XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
                XML_SetCharacterDataHandler (parser, &TreeBuilder::characterData);
            }

            std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }
            bool isComplete() const noexcept { return root != nullptr && open.empty() && ! tooDeep; }

        private:
            static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
            {
                static_cast<TreeBuilder*> (userData)->openElement (name, attributes);
            }

            static void XMLCALL endElement (void* userData, const XML_Char*)
            {
                static_cast<TreeBuilder*> (userData)->closeElement();
            }

            static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
            {
                static_cast<TreeBuilder*> (userData)->text.append (text, static_cast<size_t> (length));
            }

            void openElement (const XML_Char* name, const XML_Char** attributes)
            {
                if (static_cast<int> (open.size()) >= maxDepth)
                {
                    tooDeep = true;
                    XML_StopParser (parser, XML_FALSE);
                    return;
                }

                flushText();

                juce::XmlElement* element = nullptr;

                if (open.empty())
                {
                    root = std::make_unique<juce::XmlElement> (fromUtf8 (name));
                    element = root.get();
                }
                else
                {
                    element = open.back()->createNewChildElement (fromUtf8 (name));
                }

                for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
                    element->setAttribute (juce::Identifier (fromUtf8 (attribute[0])), fromUtf8 (attribute[1]));

                open.push_back (element);
            }

            void closeElement()
            {
                flushText();
                open.pop_back();

                // The document ends with its root element, whatever follows it.
                if (open.empty())
                    XML_StopParser (parser, XML_FALSE);
            }

            void flushText()
            {
                if (! open.empty())
                {
                    const auto content = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));

                    if (content.containsNonWhitespaceChars())
                        open.back()->addTextElement (content);
                }

                text.clear();
            }

            XML_Parser parser;
            std::unique_ptr<juce::XmlElement> root;
            std::vector<juce::XmlElement*> open;
            std::string text;
            bool tooDeep = false;
        };
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size)
    {
        if (data == nullptr)
            return nullptr;

        const auto* text = static_cast<const char*> (data);

        // The text ends at the first zero byte, as C strings and the state blob's terminator do.
        if (const auto* end = static_cast<const char*> (std::memchr (text, 0, size)))
            size = static_cast<size_t> (end - text);

        if (size == 0 || size > static_cast<size_t> (std::numeric_limits<int>::max()))
            return nullptr;

        // Naming the encoding here overrides the one the document declares: the text is UTF-8
        // or it is refused.
        const ParserPtr parser { XML_ParserCreate ("UTF-8") };

        if (parser == nullptr)
            return nullptr;

        TreeBuilder builder (parser.get());
        const auto status = XML_Parse (parser.get(), text, static_cast<int> (size), XML_TRUE);

        const auto finished = status == XML_STATUS_OK
                           || (status == XML_STATUS_ERROR && XML_GetErrorCode (parser.get()) == XML_ERROR_ABORTED);

        if (! finished || ! builder.isComplete())
            return nullptr;

        return builder.takeRoot();
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return nullptr;

        return parse (bytes.getData(), bytes.getSize());
    }
}
