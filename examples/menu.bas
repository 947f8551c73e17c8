' Menu: DATA, READ and SELECT CASE choose what each dish costs.
RESTORE Dishes
total = 0
DO
  READ dish$
  IF dish$ = "end" THEN EXIT DO
  SELECT CASE dish$
    CASE "soup"
      price = 4.5
    CASE "pasta", "pizza"
      price = 9
    CASE ELSE
      price = 6
  END SELECT
  PRINT dish$; TAB(12); STR$(price, 3, 2)
  total = total + price
LOOP
PRINT "Total"; TAB(12); STR$(total, 3, 2)
END

Dishes:
DATA "soup", "pizza", "salad", "pasta", "end"
