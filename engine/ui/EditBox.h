#pragma once

#include <string>

#include "engine/2d/Node.h"

namespace engine {
class Label;
}  // namespace engine

namespace engine::ui {

class EditBox;
class Scale9Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) { (void)editBox; }
    virtual void editBoxEditingDidEnd(EditBox* editBox) { (void)editBox; }
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) { (void)editBox, (void)text; }
    // The keyboard's return key ended the editing.
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

// A one-field text input over a nine-slice background. A tap (a touch that begins and ends inside
// an enabled box) opens the keyboard and starts editing. On the host there is no keyboard: while
// editing, setText() stands for what the user types (reported as a text change), and
// closeKeyboard() for the return key (editing ends, then return is reported).
//
// Texts longer than the maximum length (in characters, when it is above 0) are cut to it. The
// placeholder shows while the text is empty; a password box shows one '*' per character.
class EditBox : public Node {
public:
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag {
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
        LOWERCASE_ALL_CHARACTERS
    };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };

    // The pressed and disabled backgrounds are optional (the normal one stands in).
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite,
                           Scale9Sprite* pressedSprite = nullptr, Scale9Sprite* disabledSprite = nullptr);
    // Null when the picture cannot be loaded.
    static EditBox* create(const Size& size, const std::string& normalImage);
    virtual bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite,
                                                 Scale9Sprite* pressedSprite, Scale9Sprite* disabledSprite);

    // --- text ----------------------------------------------------------------------------------
    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return _placeholder; }
    // Up to `maxLength` characters (0 or less: no limit); the current text is cut to it.
    void setMaxLength(int maxLength);
    int getMaxLength() const { return _maxLength; }

    // --- fonts and colours ---------------------------------------------------------------------
    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return _fontSize; }
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color)); }
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const { return _fontColor; }
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    const std::string& getPlaceholderFontName() const { return _placeholderFontName; }
    void setPlaceholderFontSize(float fontSize);
    float getPlaceholderFontSize() const { return _placeholderFontSize; }
    void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color)); }
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return _placeholderFontColor; }

    // --- keyboard ------------------------------------------------------------------------------
    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const { return _inputMode; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return _inputFlag; }
    void setReturnType(KeyboardReturnType type) { _returnType = type; }
    KeyboardReturnType getReturnType() const { return _returnType; }

    // Not retained.
    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    // A disabled box shows its disabled background and does not open the keyboard.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Starts editing (the GL view's keyboard opens); nothing when disabled or already editing.
    void openKeyboard();
    // Ends editing as the return key does; nothing when not editing.
    void closeKeyboard();
    bool isEditing() const { return _editing; }

    Scale9Sprite* getBackgroundSprite() const { return _normalSprite; }
    // The labels showing the text (masked for passwords) and the placeholder.
    Label* getTextLabel() const { return _textLabel; }
    Label* getPlaceholderLabel() const { return _placeholderLabel; }

    void setContentSize(const Size& size) override;

protected:
    EditBox() = default;
    ~EditBox() override;

    static constexpr float PADDING = 5.f;

    void updateLabels();
    void updateBackground();

    std::string _text;
    std::string _placeholder;
    int _maxLength = -1;
    std::string _fontName = "Arial";
    float _fontSize = 20.f;
    Color4B _fontColor = Color4B::WHITE;
    std::string _placeholderFontName = "Arial";
    float _placeholderFontSize = 20.f;
    Color4B _placeholderFontColor = Color4B::GRAY;
    InputMode _inputMode = InputMode::ANY;
    InputFlag _inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
    EditBoxDelegate* _delegate = nullptr;
    bool _enabled = true;
    bool _editing = false;
    bool _pressed = false;

    Scale9Sprite* _normalSprite = nullptr;
    Scale9Sprite* _pressedSprite = nullptr;
    Scale9Sprite* _disabledSprite = nullptr;
    Label* _textLabel = nullptr;
    Label* _placeholderLabel = nullptr;
};

}  // namespace engine::ui
