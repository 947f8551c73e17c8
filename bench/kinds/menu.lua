local s = 0
local i, j, k
local t = {
 function() s = s + 1 end,
 function() s = s + 2 end,
 function() s = s + 3 end,
 function() s = s + 7 end,
 function() s = s * 3 % 10007 end,
 function() s = s + j end,
 function() s = s + i end,
 function() s = (s + k) % 65536 end,
}
for ii = 1, 3000 do i = ii
  for jj = 1, 1000 do j = jj
    k = (i + j) & 7
    t[k+1]()
  end
end
print("result " .. s)
