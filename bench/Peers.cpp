// Peers.cpp - our parser and the XML libraries behind one interface.
#include "bench/Peers.h"

#include "markup/Parser.h"

#include <expat.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>
#include <tinyxml2.h>

#include <memory>
#include <vector>

namespace {

// Puts six XML parsers behind one interface, so the same calls can drive each of them. Prepare
// comes first, Parse then builds the parser's result from the text, and Clear drops what is held
// before the next round. Each wrapper keeps its document in a member, so the document lives from
// Parse to Clear. Wrappers that cannot save or load files inherit the base answers of 0 and false.
// MakeBenchParser picks the wrapper by number.
class COurs : public CBenchParser {
public:
  const char *Name() const override { return "ours"; }
  bool ReadsOwnLayout() const override { return true; }
  bool Parse(const std::string &text) override {
    return m_pParser->ParseBuffer(text.c_str()) != 0;
  }
  // The document is emptied and the parser kept, as the registrar keeps its
  // two: its arena keeps its blocks for the next parse (pugixml's reset()
  // hands its pages back to the C library's heap).
  void Clear() override { m_pParser->Reset(); }
  size_t Save() override {
    m_Output.Rewind();
    return m_pParser->WriteDocument(m_Output) ? m_Output.Size() : 0;
  }
  bool LoadFile(const char *pszPath) override { return m_pParser->Load(pszPath) != 0; }

private:
  std::unique_ptr<CParser> m_pParser{new CParser};
  CMarkupOutput m_Output;
};

// pugixml hands over its output in pieces, which are appended in order; pOut must be set before
// saving.
struct CStringWriter : pugi::xml_writer {
  std::string *pOut;
  void write(const void *pData, size_t nSize) override {
    pOut->append(static_cast<const char *>(pData), nSize);
  }
};

class CPugi : public CBenchParser {
public:
  const char *Name() const override { return "pugixml"; }
  bool Parse(const std::string &text) override {
    return m_Doc.load_buffer(text.data(), text.size());
  }
  void Clear() override { m_Doc.reset(); }
  size_t Save() override {
    m_Out.clear();
    CStringWriter writer;
    writer.pOut = &m_Out;
    m_Doc.save(writer, "   ");
    return m_Out.size();
  }
  bool LoadFile(const char *pszPath) override { return m_Doc.load_file(pszPath); }

private:
  pugi::xml_document m_Doc;
  std::string m_Out;
};

class CRapid : public CBenchParser {
public:
  const char *Name() const override { return "rapidxml"; }
  void Prepare(const std::string &text) override {
    // The extra byte copies the terminating null, by which rapidxml finds the end of the text.
    m_Copy.assign(text.c_str(), text.c_str() + text.size() + 1);
  }
  // The argument is ignored: m_Copy is parsed, so Prepare must have run with the same text.
  // Parsing alters m_Copy and the nodes point into it, so it must stay untouched until Clear.
  bool Parse(const std::string &) override {
    try {
      m_Doc.parse<0>(m_Copy.data());
    } catch (const rapidxml::parse_error &) {
      return false;
    }
    // Empty text raises no parse_error but leaves no node, and counts as a failure.
    return m_Doc.first_node() != nullptr;
  }
  void Clear() override { m_Doc.clear(); }

private:
  std::vector<char> m_Copy;
  rapidxml::xml_document<> m_Doc;
};

class CTiny : public CBenchParser {
public:
  const char *Name() const override { return "tinyxml2"; }
  bool Parse(const std::string &text) override {
    return m_Doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
  }
  void Clear() override { m_Doc.Clear(); }
  size_t Save() override {
    m_Printer.ClearBuffer();
    m_Doc.Print(&m_Printer);
    // CStrSize includes the terminating null: a size of 101 means 100 bytes written.
    return (size_t)m_Printer.CStrSize() - 1;
  }

private:
  tinyxml2::XMLDocument m_Doc;
  tinyxml2::XMLPrinter m_Printer;
};

class CLibXml : public CBenchParser {
public:
  ~CLibXml() override { Clear(); }
  const char *Name() const override { return "libxml2"; }
  bool Parse(const std::string &text) override {
    // The pointer is overwritten here, so Clear must run between two parses or the earlier tree is
    // lost.
    m_pDoc = xmlReadMemory(text.data(), (int)text.size(), nullptr, nullptr, 0);
    return m_pDoc != nullptr;
  }
  void Clear() override {
    if (m_pDoc)
      xmlFreeDoc(m_pDoc);
    // Lets Clear run again, as the destructor does, without a second free.
    m_pDoc = nullptr;
  }

private:
  xmlDocPtr m_pDoc = nullptr;
};

// Expat builds no tree: it is timed reporting every start and end tag to
// handlers that count them.
class CExpat : public CBenchParser {
public:
  const char *Name() const override { return "expat"; }
  bool Parse(const std::string &text) override {
    XML_Parser parser = XML_ParserCreate(nullptr);
    m_nElements = 0;
    XML_SetUserData(parser, &m_nElements);
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    // The final 1 marks this as the last piece, so a document cut short is an error.
    const bool bOk = XML_Parse(parser, text.data(), (int)text.size(), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return bOk && m_nElements > 0;
  }
  void Clear() override {}

private:
  static void OnStart(void *pUser, const XML_Char *, const XML_Char **) {
    // pUser is the address given to XML_SetUserData, so the cast must match the type of
    // m_nElements.
    ++*static_cast<long *>(pUser);
  }
  static void OnEnd(void *, const XML_Char *) {}
  long m_nElements = 0;
};

} // namespace

// The caller owns the returned object.
CBenchParser *MakeBenchParser(int nIndex) {
  switch (nIndex) {
  case 0:
    return new COurs;
  case 1:
    return new CPugi;
  case 2:
    return new CRapid;
  case 3:
    return new CTiny;
  case 4:
    return new CLibXml;
  case 5:
    return new CExpat;
  default:
    return nullptr;
  }
}
