#pragma once

#include <string>
#include <utility>
#include <vector>

// An element of an answer. Values go out as attributes; an element's own text is written after
// its child elements, where every reader of the answers finds it.
class XmlElement {
public:
    explicit XmlElement(std::string name, std::string text = {});

    XmlElement& set(const std::string& name, const std::string& value);
    XmlElement& set(const std::string& name, long long value);
    XmlElement& add(XmlElement child);
    XmlElement& text(std::string text);
    bool empty() const { return children_.empty() && attributes_.empty() && text_.empty(); }
    bool hasChildren() const { return !children_.empty(); }
    const std::string& name() const { return name_; }

    std::string str() const;

private:
    void write(std::string& out) const;

    std::string name_;
    std::string text_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::vector<XmlElement> children_;
};

std::string xmlEscape(const std::string& text);
