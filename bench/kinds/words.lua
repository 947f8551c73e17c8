local words = {}
for i = 0, 7 do
  words[i] = string.char(97 + i) .. string.char(65 + i)
end
local line, count, check = "", 0, 0
local function append(s, w, n)
  return s .. w, n + 1
end
for i = 1, 200000 do
  if (i & 31) == 0 then line = "" end
  line, count = append(line, words[i & 7], count)
  check = (check * 7 + #line + string.byte(line, -1)) % 100003
end
print("result " .. (check + count))
