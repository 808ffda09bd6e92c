/*
 * Builds a tree of named elements and turns it into one XML text. The setters return the element
 * itself, so calls can be chained. str() writes the declaration and then walks the tree depth
 * first, with write() appending each element to the same string. Attribute values and texts pass
 * through xmlEscape() on the way out, but names are written as given, so the caller must supply
 * valid XML names.
 */
#include "XmlElement.h"

XmlElement::XmlElement(std::string name, std::string text)
    : name_(std::move(name)), text_(std::move(text)) {}

// A name set twice keeps its first place and takes the new value, because XML allows an attribute
// name only once in an element.
XmlElement& XmlElement::set(const std::string& name, const std::string& value) {
    for (auto& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = value;
            return *this;
        }
    }
    attributes_.emplace_back(name, value);
    return *this;
}

XmlElement& XmlElement::set(const std::string& name, long long value) {
    return set(name, std::to_string(value));
}

XmlElement& XmlElement::add(XmlElement child) {
    children_.push_back(std::move(child));
    return *this;
}

XmlElement& XmlElement::text(std::string text) {
    text_ = std::move(text);
    return *this;
}

std::string XmlElement::str() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    write(out);
    return out;
}

void XmlElement::write(std::string& out) const {
    out += '<';
    out += name_;
    for (const auto& [name, value] : attributes_) {
        out += ' ';
        out += name;
        out += "=\"";
        out += xmlEscape(value);
        out += '"';
    }
    if (children_.empty() && text_.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const auto& child : children_)
        child.write(out);
    out += xmlEscape(text_);
    out += "</";
    out += name_;
    out += '>';
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
