local a, b, c, d, e, f, g, h = 3, 4, 5, 6, 7, 8, 9, 10
for i = 1, 100000 do
  h = (h * 7 + e + i) % 30011
  if b > a then d = d + 5 else d = d // 2 end
  if (g + i) % 3 == 0 then
    b = b + f
  else
    b = (b + 1) % 30011
  end
  h = (h * 9 + g + i) % 30011
  if f > a then d = d + 9 else d = d // 2 end
  if (h + i) % 5 == 0 then
    e = e + d
  else
    e = (e + 1) % 30011
  end
  a = (a * 3 + g + i) % 30011
  if e > a then f = f + 3 else f = f // 2 end
  if (h + i) % 3 == 0 then
    c = c + b
  else
    c = (c + 1) % 30011
  end
  e = (e * 7 + g + i) % 30011
  if a > d then h = h + 7 else h = h // 2 end
  if (a + i) % 9 == 0 then
    f = f + g
  else
    f = (f + 1) % 30011
  end
  e = (e * 7 + h + i) % 30011
  if g > f then c = c + 9 else c = c // 2 end
  if (f + i) % 9 == 0 then
    g = g + a
  else
    g = (g + 1) % 30011
  end
  c = (c * 5 + a + i) % 30011
  if f > h then g = g + 5 else g = g // 2 end
  if (c + i) % 7 == 0 then
    h = h + d
  else
    h = (h + 1) % 30011
  end
  e = (e * 3 + a + i) % 30011
  if c > f then h = h + 5 else h = h // 2 end
  if (c + i) % 9 == 0 then
    f = f + b
  else
    f = (f + 1) % 30011
  end
  h = (h * 5 + c + i) % 30011
  if g > c then b = b + 7 else b = b // 2 end
  if (a + i) % 7 == 0 then
    c = c + f
  else
    c = (c + 1) % 30011
  end
  h = (h * 3 + c + i) % 30011
  if c > g then h = h + 3 else h = h // 2 end
  if (a + i) % 5 == 0 then
    b = b + f
  else
    b = (b + 1) % 30011
  end
  c = (c * 3 + d + i) % 30011
  if c > e then f = f + 9 else f = f // 2 end
  if (a + i) % 7 == 0 then
    b = b + d
  else
    b = (b + 1) % 30011
  end
  d = (d * 7 + b + i) % 30011
  if e > b then c = c + 3 else c = c // 2 end
  if (g + i) % 5 == 0 then
    h = h + b
  else
    h = (h + 1) % 30011
  end
  e = (e * 7 + d + i) % 30011
  if b > c then h = h + 9 else h = h // 2 end
  if (a + i) % 5 == 0 then
    d = d + c
  else
    d = (d + 1) % 30011
  end
  g = (g * 7 + f + i) % 30011
  if b > f then c = c + 7 else c = c // 2 end
  if (g + i) % 7 == 0 then
    h = h + a
  else
    h = (h + 1) % 30011
  end
  a = (a * 9 + c + i) % 30011
  if b > c then g = g + 7 else g = g // 2 end
  if (g + i) % 9 == 0 then
    b = b + h
  else
    b = (b + 1) % 30011
  end
  e = (e * 9 + a + i) % 30011
  if e > f then d = d + 5 else d = d // 2 end
  if (a + i) % 3 == 0 then
    e = e + b
  else
    e = (e + 1) % 30011
  end
  c = (c * 3 + f + i) % 30011
  if g > c then d = d + 3 else d = d // 2 end
  if (h + i) % 7 == 0 then
    c = c + a
  else
    c = (c + 1) % 30011
  end
  b = (b * 7 + f + i) % 30011
  if a > g then f = f + 3 else f = f // 2 end
  if (f + i) % 7 == 0 then
    g = g + b
  else
    g = (g + 1) % 30011
  end
  c = (c * 7 + d + i) % 30011
  if b > c then g = g + 7 else g = g // 2 end
  if (a + i) % 5 == 0 then
    b = b + f
  else
    b = (b + 1) % 30011
  end
  e = (e * 5 + f + i) % 30011
  if c > a then h = h + 3 else h = h // 2 end
  if (d + i) % 9 == 0 then
    h = h + c
  else
    h = (h + 1) % 30011
  end
  e = (e * 5 + b + i) % 30011
  if g > h then f = f + 5 else f = f // 2 end
  if (c + i) % 9 == 0 then
    g = g + h
  else
    g = (g + 1) % 30011
  end
  f = (f * 9 + g + i) % 30011
  if g > e then c = c + 3 else c = c // 2 end
  if (a + i) % 7 == 0 then
    h = h + c
  else
    h = (h + 1) % 30011
  end
  b = (b * 9 + h + i) % 30011
  if f > b then a = a + 3 else a = a // 2 end
  if (a + i) % 5 == 0 then
    d = d + e
  else
    d = (d + 1) % 30011
  end
  f = (f * 3 + g + i) % 30011
  if d > h then f = f + 5 else f = f // 2 end
  if (h + i) % 3 == 0 then
    a = a + b
  else
    a = (a + 1) % 30011
  end
  c = (c * 5 + h + i) % 30011
  if c > e then g = g + 7 else g = g // 2 end
  if (e + i) % 3 == 0 then
    g = g + f
  else
    g = (g + 1) % 30011
  end
  c = (c * 5 + h + i) % 30011
  if c > g then e = e + 7 else e = e // 2 end
  if (g + i) % 5 == 0 then
    h = h + e
  else
    h = (h + 1) % 30011
  end
  d = (d * 9 + e + i) % 30011
  if e > f then b = b + 7 else b = b // 2 end
  if (b + i) % 7 == 0 then
    a = a + c
  else
    a = (a + 1) % 30011
  end
  g = (g * 9 + h + i) % 30011
  if d > f then h = h + 5 else h = h // 2 end
  if (g + i) % 9 == 0 then
    h = h + e
  else
    h = (h + 1) % 30011
  end
  d = (d * 9 + g + i) % 30011
  if g > f then c = c + 5 else c = c // 2 end
  if (c + i) % 3 == 0 then
    g = g + a
  else
    g = (g + 1) % 30011
  end
  g = (g * 9 + d + i) % 30011
  if c > h then a = a + 5 else a = a // 2 end
  if (d + i) % 9 == 0 then
    c = c + a
  else
    c = (c + 1) % 30011
  end
  h = (h * 7 + g + i) % 30011
  if f > c then h = h + 5 else h = h // 2 end
  if (f + i) % 7 == 0 then
    d = d + e
  else
    d = (d + 1) % 30011
  end
  h = (h * 3 + a + i) % 30011
  if d > f then c = c + 7 else c = c // 2 end
  if (c + i) % 9 == 0 then
    g = g + e
  else
    g = (g + 1) % 30011
  end
  d = (d * 9 + a + i) % 30011
  if g > e then a = a + 5 else a = a // 2 end
  if (a + i) % 5 == 0 then
    g = g + f
  else
    g = (g + 1) % 30011
  end
  c = (c * 7 + e + i) % 30011
  if b > c then d = d + 9 else d = d // 2 end
  if (h + i) % 5 == 0 then
    d = d + e
  else
    d = (d + 1) % 30011
  end
  h = (h * 9 + e + i) % 30011
  if e > c then a = a + 3 else a = a // 2 end
  if (a + i) % 3 == 0 then
    h = h + c
  else
    h = (h + 1) % 30011
  end
  a = (a * 5 + f + i) % 30011
  if b > c then a = a + 7 else a = a // 2 end
  if (c + i) % 7 == 0 then
    d = d + h
  else
    d = (d + 1) % 30011
  end
  h = (h * 7 + g + i) % 30011
  if b > c then h = h + 7 else h = h // 2 end
  if (f + i) % 7 == 0 then
    a = a + c
  else
    a = (a + 1) % 30011
  end
  h = (h * 9 + b + i) % 30011
  if a > b then d = d + 7 else d = d // 2 end
  if (d + i) % 9 == 0 then
    a = a + f
  else
    a = (a + 1) % 30011
  end
  g = (g * 3 + e + i) % 30011
  if f > d then g = g + 9 else g = g // 2 end
  if (c + i) % 5 == 0 then
    g = g + b
  else
    g = (g + 1) % 30011
  end
  h = (h * 9 + f + i) % 30011
  if h > c then a = a + 5 else a = a // 2 end
  if (f + i) % 5 == 0 then
    e = e + d
  else
    e = (e + 1) % 30011
  end
  e = (e * 3 + h + i) % 30011
  if a > g then h = h + 3 else h = h // 2 end
  if (f + i) % 5 == 0 then
    b = b + g
  else
    b = (b + 1) % 30011
  end
end
print("result " .. (a + b + c + d + e + f + g + h))
