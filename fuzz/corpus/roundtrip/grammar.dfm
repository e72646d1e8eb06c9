inherited FormSample: TFormSample [0]
  left = 10
  Top = -20
  Caption = 'Sample '#39'form'#39' ''quoted'' '#13#10'next line'
  Hint = 
    'A long text that a writer cut into pieces of sixty-four characte' +
    'rs, continued on the next line'
  Wide = #25991#23383'Aa'#12354
  Accented = 'Caf'#233' '#$41
  Raw = 'naéve'
  Font.Color = $00A0522D
  Font.Style = [fsBold, fsUnderline]
  Empty = []
  Ratio = 0.250000000000000000
  Big = 2147483647.000000000000000000
  Single = 1.5s
  Money = 12.25C
  When = 45000D
  Exp = 1.5E-7
  DataSource = OtherForm.Source1
  DesignSize = (
    480
    312)
  Items.Strings = (
    'one'
    ''
    #39#39
  )
  Small = {0A0B0C}
  Glyph.Data = {
    0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20
    2122
  }
  Columns = <
    item
      Title.Caption = '<heading>'
      Nested = <
        item
          Deep = <>
        end>
    end
    item [1]
    end>
  Links = <>
  object Label1: TLabel [2]
    Caption = 'Software\Scalabium {braces}'
  end
  inline Frame1: TFrameThing
    inherited Edit1: TEdit
      Text = '0'
    end
    inherited Popup1: TPopupMenu[9]
    end
  end
  OBJECT Panel1: TPanel
    Value = 203.729166666667
  END
end
